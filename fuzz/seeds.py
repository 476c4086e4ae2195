#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target into fuzz/corpus/<target>/.

The seeds are the patterns and subjects of the engine's and the Find command's tests, put
into each target's input layout (see the comment at the top of each target). Rerun after
changing the tables; the files are small and kept in the tree.
"""
import os
import shutil

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_MODS = 0x0E  # r, s, g
I, R, S, G, M, X = 1, 2, 4, 8, 16, 32

# (pattern, modifiers) for the compiler: main forms, every error, the corner cases.
PATTERNS = [
    ("abc", DEFAULT_MODS), ("ab|cd", DEFAULT_MODS), ("^abc", DEFAULT_MODS), ("x*abc+de", DEFAULT_MODS),
    ("a*bc", DEFAULT_MODS), (r"\d+abc", DEFAULT_MODS), ("(ab)*x", DEFAULT_MODS), ("(ab)+x", DEFAULT_MODS),
    ("a?x", DEFAULT_MODS), ("a??x", DEFAULT_MODS), ("(ab)*?x", DEFAULT_MODS), ("(a)+", DEFAULT_MODS & ~G),
    ("a{2}", DEFAULT_MODS), ("a{2,}", DEFAULT_MODS), ("a{,2}", DEFAULT_MODS), ("a{}", DEFAULT_MODS),
    ("a{x}", DEFAULT_MODS), ("a{2,x}", DEFAULT_MODS), ("a{99999999}", DEFAULT_MODS),
    ("a{123456789}", DEFAULT_MODS), ("a{1,123456789}", DEFAULT_MODS), ("a{2,1}", DEFAULT_MODS),
    ("a**", DEFAULT_MODS), ("a*??", DEFAULT_MODS), ("a{2}{3}", DEFAULT_MODS), ("a*{", DEFAULT_MODS),
    ("a{", DEFAULT_MODS), ("^*", DEFAULT_MODS), ("^{", DEFAULT_MODS), ("()*", DEFAULT_MODS),
    ("^?", DEFAULT_MODS), ("()?", DEFAULT_MODS), ("(a", DEFAULT_MODS), ("a)", DEFAULT_MODS),
    ("((a)b)", DEFAULT_MODS), ("a|", DEFAULT_MODS), ("(a|)*", DEFAULT_MODS), ("(a(?i)b|c)d", DEFAULT_MODS),
    ("(a{0})*", DEFAULT_MODS), ("(a{0,3})*", DEFAULT_MODS), ("(a{0,3}){2,}", DEFAULT_MODS),
    ("(a*)(\\1)*", DEFAULT_MODS), ("(a|ab){1,2}c", DEFAULT_MODS),
    ("".join("(a)" for _ in range(14)), DEFAULT_MODS), ("".join("(a)" for _ in range(15)), DEFAULT_MODS),
    ("(" * 10 + "ab" + ")*?" * 10, DEFAULT_MODS), ("(" * 11 + "ab" + ")*?" * 11, DEFAULT_MODS),
    ("abc*", DEFAULT_MODS), ("abc{2}", DEFAULT_MODS), ("ab{x", DEFAULT_MODS), ("x]y}", DEFAULT_MODS),
    (r"a.b\.c", DEFAULT_MODS), (r"\12", DEFAULT_MODS), (r"\0", DEFAULT_MODS), (r"\9", DEFAULT_MODS),
    (r"a\x41b", DEFAULT_MODS), ("a\\", DEFAULT_MODS), ("*a", DEFAULT_MODS), ("a|?", DEFAULT_MODS),
    ("(?#a(b)c", DEFAULT_MODS), ("(?#abc", DEFAULT_MODS), ("(?i)abc", DEFAULT_MODS), ("(?q)", DEFAULT_MODS),
    ("(?:a)", DEFAULT_MODS), ("(?i", DEFAULT_MODS), ("(?iz)", DEFAULT_MODS), ("(?-g)a*", DEFAULT_MODS),
    ("a b", DEFAULT_MODS | X), ("a#note\nb", DEFAULT_MODS | X), ("ab ?", DEFAULT_MODS | X),
    ("a *", DEFAULT_MODS | X), (".*", DEFAULT_MODS & ~S), (r"\A\Z", DEFAULT_MODS | M), ("^a$", DEFAULT_MODS | M),
    (r"\x41", DEFAULT_MODS), (r"\x{41}", DEFAULT_MODS), (r"\x{0041}", DEFAULT_MODS), (r"\x414", DEFAULT_MODS),
    (r"\x4", DEFAULT_MODS), (r"\x", DEFAULT_MODS), (r"\xG1", DEFAULT_MODS), (r"\x4G", DEFAULT_MODS),
    (r"\x{100}", DEFAULT_MODS), (r"\x{12", DEFAULT_MODS), (r"\x00", DEFAULT_MODS), (r"\x{}", DEFAULT_MODS),
    (r"[\x00]", DEFAULT_MODS), (r"\n\t\r\f\a\e\.\\\q", DEFAULT_MODS),
    ("[abc]", DEFAULT_MODS), ("[ba]", DEFAULT_MODS), ("[abcd]", DEFAULT_MODS), ("[^abc]", DEFAULT_MODS),
    ("[^abcd]", DEFAULT_MODS), ("[a]", DEFAULT_MODS | I), ("[a-c]", DEFAULT_MODS | I), ("[]a]", DEFAULT_MODS),
    ("[^]a]", DEFAULT_MODS), ("[]", DEFAULT_MODS), ("[]a", DEFAULT_MODS), ("[", DEFAULT_MODS),
    ("[^", DEFAULT_MODS), ("[-a]", DEFAULT_MODS), ("[a-]", DEFAULT_MODS), ("[a-c-e]", DEFAULT_MODS),
    (r"[\d-z]", DEFAULT_MODS), (r"[a-\d]", DEFAULT_MODS), (r"[a-\D]", DEFAULT_MODS), ("[z-a]", DEFAULT_MODS),
    (r"[\xFF-\xFF]", DEFAULT_MODS), ("[a-\\]", DEFAULT_MODS), ("[\\", DEFAULT_MODS), (r"[\b\n\t\.\]]", DEFAULT_MODS),
    (r"[\xE0-\xFF]", DEFAULT_MODS), (r"[\xE0-\xDF]", DEFAULT_MODS), (r"[\xE0-\xDF]", DEFAULT_MODS & ~R),
    (r"\s\S\w\W\d\D\b\B", DEFAULT_MODS), (r"(a)|b\1", DEFAULT_MODS), (r"(a*)b\1", DEFAULT_MODS),
    (r"(a)\1*", DEFAULT_MODS), (r"(a)\1+?", DEFAULT_MODS | I), ("(a+)+b", DEFAULT_MODS),
    ("(a|b)*c", DEFAULT_MODS), ("a.*?c", DEFAULT_MODS), ("[a-c]*", DEFAULT_MODS), ("\\", DEFAULT_MODS),
    ("a\0b", DEFAULT_MODS), ("", DEFAULT_MODS), ("(?i)k", DEFAULT_MODS), ("(?m)$", DEFAULT_MODS),
]

# (pattern, subject, offset byte, modifiers, flags byte) for the search target.
SEARCHES = [
    ("$", "ab", 1, DEFAULT_MODS, 0), ("^a", "aa", 2, DEFAULT_MODS, 0), ("(?m)$", "a\r\nb", 1, DEFAULT_MODS, 0),
    ("$", "a\r\nb", 1, DEFAULT_MODS | M, 0), ("k", "xK", 1, DEFAULT_MODS | I, 0), ("x*yz", "xxy", 1, DEFAULT_MODS, 0),
    ("a*", "", 1, DEFAULT_MODS, 0), ("a*", "abc", 250, DEFAULT_MODS, 0), ("a", "abc", 251, DEFAULT_MODS, 0),
    ("a", "abc", 252, DEFAULT_MODS, 0), ("a", "abc", 255, DEFAULT_MODS, 0), ("a", "abc", 254, DEFAULT_MODS, 0),
    ("(a)|b\\1", "b", 1, DEFAULT_MODS, 0), ("(a*)b\\1", "b", 1, DEFAULT_MODS, 0), ("a|ab", "ab", 1, DEFAULT_MODS, 0),
    ("(a)b|ac", "ac", 1, DEFAULT_MODS, 0), ("(a|b)+", "ab", 1, DEFAULT_MODS, 0), ("a{2,3}", "aaaa", 1, DEFAULT_MODS, 0),
    ("a{2,3}?", "aaaa", 1, DEFAULT_MODS, 0), ("a*ab", "aaab", 1, DEFAULT_MODS, 0), ("a.*?c", "abcbc", 1, DEFAULT_MODS, 0),
    ("a.*c", "abcbc", 1, DEFAULT_MODS, 0), ("(ab){2}", "ababab", 1, DEFAULT_MODS, 0),
    ("(ab){1,2}?", "abab", 1, DEFAULT_MODS, 0), ("(ab){0}x", "x", 1, DEFAULT_MODS, 0),
    ("(a|ab){1,2}c", "ababc", 1, DEFAULT_MODS, 0), ("(a|ab){1,2}c", "abc", 1, DEFAULT_MODS, 0),
    ("(a{0,3})*b", "aaaab", 1, DEFAULT_MODS, 0), ("(a*)(\\1)*x", "aaaax", 1, DEFAULT_MODS, 0),
    ("(a)\\1*", "aaaa", 1, DEFAULT_MODS, 0), ("()\\1*x", "x", 1, DEFAULT_MODS, 0), ("(a+)+b", "a" * 30 + "!b", 1, DEFAULT_MODS, 0),
    ("(a+)+b", "a" * 30 + "!b", 1, DEFAULT_MODS, 1), ("(a|b)*c", "ab" * 200 + "c", 1, DEFAULT_MODS, 1),
    ("\\bcd\\b", "ab cd", 1, DEFAULT_MODS, 0), ("^b", "a\r\nb", 1, DEFAULT_MODS | M, 2), (".+", "a\r\nb", 1, DEFAULT_MODS & ~S, 0),
    ("a", "b\0a", 1, DEFAULT_MODS, 0), ("[\\xE0-\\xFF]+", "\xb8\xe0\xff", 1, DEFAULT_MODS, 0),
    ("(" * 10 + "a" + ")*?" * 10 + "b", "aab", 1, DEFAULT_MODS, 0), ("(" * 11 + "a" + ")+" * 11, "aa", 1, DEFAULT_MODS, 0),
    ("((a)|b)+\\2", "abba", 1, DEFAULT_MODS, 0), ("(a?)+?b", "aab", 1, DEFAULT_MODS & ~G, 0),
    ("^b$", "a\n\rb\r\nc", 1, DEFAULT_MODS | M, 4), ("$.", "xaby\nab", 1, DEFAULT_MODS | M, 8),
    ("(?m)^[^a]", "ab\nba", 1, DEFAULT_MODS, 8),
]

# (pattern, subject, offset byte, modifiers, flags byte) for the executors target, besides the
# searches above: loops whose passes can consume nothing, nested, bounded and not, and the
# shapes a backtracker takes long over.
EXECUTOR_SEARCHES = [
    ("(a{0,3})*", "aaaaab", 1, DEFAULT_MODS, 0), ("(a{0,3})*?b", "aaaaab", 1, DEFAULT_MODS, 0),
    ("(a{0,2}){2,3}", "a", 1, DEFAULT_MODS, 0), ("(a{0,1}|b){0,3}c", "bc", 1, DEFAULT_MODS, 0),
    ("((a{0,1}){0,2})*b", "aab", 1, DEFAULT_MODS, 0), ("(x(a{0,1})*)*", "xxa", 1, DEFAULT_MODS, 0),
    ("((a{0,1})*?b{0,1})*?c", "abac", 1, DEFAULT_MODS, 0), ("(a|b{0,1}){2,}c", "c", 1, DEFAULT_MODS, 0),
    ("(a{0,2}|b)+", "aab", 1, DEFAULT_MODS & ~G, 0), ("(?-s)(.)*x", "ab\r\nx", 1, DEFAULT_MODS, 0),
    ("(?m)(a$|b)+", "ba\r\n", 1, DEFAULT_MODS, 0), ("(?-s).", "ab", 1, DEFAULT_MODS, 8),
    ("(x+x+)+y", "x" * 40, 1, DEFAULT_MODS, 0), ("^(\\w+\\s?)*$", "ab cd ef gh ij!", 1, DEFAULT_MODS, 0),
    ("(?i)(k)+\\b", "kKk k", 1, DEFAULT_MODS, 0),
]

# (phrase, text, settings, selection-end byte, announced byte, deliver byte) for the Find
# command: settings bit 0 Regex, bit 1 Wrap, bit 2 announced length, bit 3 delivery limit.
REGEX, WRAP, ANNOUNCE, DELIVER = 1, 2, 4, 8
FINDS = [
    ("abc", "abc abc", WRAP, 0, 0, 0), ("abc", "abc abc", WRAP, 3, 0, 0), ("bca", "abcabc", 0, 2, 0, 0),
    ("one", "one two one", WRAP, 11, 0, 0), ("one", "one two one", 0, 11, 0, 0), ("hello", "Hello HELLO", WRAP, 0, 0, 0),
    ("one\r\ntwo", "one\ntwo one\r\ntwo", WRAP, 0, 0, 0), ("abc", "abc", WRAP, 253, 0, 0), ("abc", "abc", WRAP, 255, 0, 0),
    ("abc", "abc", WRAP, 254, 0, 0), ("abc", "abc", WRAP, 249, 0, 0), ("", "abc", WRAP, 0, 0, 0), ("abc", "", WRAP, 0, 0, 0),
    ("target", "abc\0target", WRAP, 0, 0, 0), ("def", "abcdefghij", WRAP | DELIVER, 0, 0, 3),
    ("abc", "abc", WRAP | ANNOUNCE, 0, 254, 0), ("abc", "abc", WRAP | ANNOUNCE, 0, 255, 0),
    ("abc", "abcdef", WRAP | ANNOUNCE, 0, 20, 0), ("def", "abcdef", WRAP | ANNOUNCE, 0, 131, 0),
    ("a\\d", "ab a1 a2", REGEX | WRAP, 0, 0, 0), ("[ab]\\d", "a1 b2 zz", REGEX | WRAP, 8, 0, 0),
    ("b*", "aaa", REGEX | WRAP, 1, 0, 0), ("x*", "abc", REGEX, 3, 0, 0), ("a\\tb", "ab a\tb", REGEX | WRAP, 0, 0, 0),
    ("\\\\d", "x 7", REGEX | WRAP, 0, 0, 0), ("\\\\\\\\", "a\\b", REGEX | WRAP, 0, 0, 0),
    ("one..two", "one\r\ntwo", REGEX | WRAP, 0, 0, 0), ("e\\nt", "one\r\ntwo", REGEX | WRAP, 0, 0, 0),
    ("(?i)abc", "ABC", REGEX | WRAP, 0, 0, 0), ("ab$", "ab\r\nab", REGEX | WRAP, 0, 0, 0), ("(abc", "abc", REGEX | WRAP, 2, 0, 0),
    ("ab\\\\", "abc", REGEX | WRAP, 2, 0, 0), ("abc", "abc", REGEX | WRAP, 252, 0, 0), ("(a+)+b", "a" * 30 + "!b", REGEX | WRAP, 0, 0, 0),
    ("c|e", "abcdefghij", REGEX | WRAP | ANNOUNCE | DELIVER, 0, 0, 3),
]


def write(target, items):
    folder = os.path.join(HERE, "corpus", target)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for n, data in enumerate(items, 1):
        with open(os.path.join(folder, "seed-%03d" % n), "wb") as f:
            f.write(data)


def latin1(s):
    return s.encode("latin-1")


def main():
    write("fuzz_compile", [bytes([mods]) + latin1(p) for p, mods in PATTERNS])
    write("fuzz_search",
          [bytes([mods, off, flags]) + latin1(p) + b"\0" + latin1(s) for p, s, off, mods, flags in SEARCHES] +
          [bytes([mods, 1, 0]) + latin1(p.split("\0")[0]) + b"\0" + b"aab\r\nab cd 12" for p, mods in PATTERNS])
    write("fuzz_executors",
          [bytes([mods, off, flags]) + latin1(p) + b"\0" + latin1(s)
           for p, s, off, mods, flags in SEARCHES + EXECUTOR_SEARCHES])
    # The PCRE2 target reads its input as the generator's choices: a few short byte runs
    # that steer it to different shapes, from the smallest choices up.
    write("fuzz_pcre2", [bytes(range(k, k + 24)) for k in range(0, 240, 16)] + [bytes(40), bytes([255] * 40)])
    write("fuzz_find", [bytes([flags, sel, ann, dlv]) + latin1(p) + b"\0" + latin1(t)
                        for p, t, flags, sel, ann, dlv in FINDS])


if __name__ == "__main__":
    main()

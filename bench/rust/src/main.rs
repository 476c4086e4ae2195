// tvf_bench_rust: the benchmark's Rust regex engine, driven over its standard input.
//
// The runner keeps one of these per process and sends it commands; each is a line
// "LETTER LENGTH\n" followed by LENGTH bytes of payload, and each gets one line back:
//   P  pattern (first payload byte '1' for the crate's default size limits, '0' for raised
//      ones): compile it for the next counts; "ok" or "err MESSAGE".
//   H  haystack: the bytes the next counts search; "ok".
//   C  (no payload): a find-all over the haystack; "COUNT SECONDS", only the search loop timed.
//   K  patterns, each "LENGTH\n" and its bytes: compile and drop each once;
//      "REJECTED SECONDS MESSAGE" (the message of the first rejected one, or "-").
// The pattern is the runner's: already free of bytes above 0x7F (written as \xHH escapes), since
// the crate takes a pattern as text; Unicode is off, so classes and escapes mean bytes.
use regex::bytes::{Regex, RegexBuilder};
use std::io::{self, BufRead, BufReader, Read, Write};
use std::time::Instant;

fn build(pattern: &[u8], library_limits: bool) -> Result<Regex, String> {
    let text = std::str::from_utf8(pattern).map_err(|e| e.to_string())?;
    let mut builder = RegexBuilder::new(text);
    // This engine's defaults: bytes, "." across line separators, "$" at the very end only.
    builder.unicode(false).dot_matches_new_line(true);
    if !library_limits {
        // Room for the large alternations, as the runner gives RE2 and PCRE2.
        builder.size_limit(1 << 30).dfa_size_limit(256 << 20);
    }
    builder.build().map_err(|e| e.to_string().replace('\n', " "))
}

// Successive matches, each search restarting at the end of the previous one, or one past it
// when it was empty, as every engine of the runner counts.
fn count_all(re: &Regex, hay: &[u8]) -> u64 {
    let mut count = 0u64;
    let mut at = 0usize;
    while at <= hay.len() {
        match re.find_at(hay, at) {
            Some(m) => {
                count += 1;
                at = if m.end() > m.start() { m.end() } else { m.start() + 1 };
            }
            None => break,
        }
    }
    count
}

fn read_header(input: &mut impl BufRead) -> io::Result<Option<(u8, usize)>> {
    let mut line = String::new();
    if input.read_line(&mut line)? == 0 {
        return Ok(None);
    }
    let mut parts = line.trim_end().splitn(2, ' ');
    let letter = parts.next().unwrap_or("").bytes().next().unwrap_or(b'?');
    let length = parts.next().unwrap_or("0").parse::<usize>().unwrap_or(0);
    Ok(Some((letter, length)))
}

fn read_payload(input: &mut impl Read, length: usize) -> io::Result<Vec<u8>> {
    let mut payload = vec![0u8; length];
    input.read_exact(&mut payload)?;
    Ok(payload)
}

// The patterns of a K payload.
fn split_patterns(payload: &[u8]) -> Vec<&[u8]> {
    let mut out = Vec::new();
    let mut at = 0;
    while at < payload.len() {
        let newline = match payload[at..].iter().position(|&b| b == b'\n') {
            Some(n) => at + n,
            None => break,
        };
        let length: usize = std::str::from_utf8(&payload[at..newline])
            .ok()
            .and_then(|s| s.parse().ok())
            .unwrap_or(0);
        let start = newline + 1;
        let end = (start + length).min(payload.len());
        out.push(&payload[start..end]);
        at = end;
    }
    out
}

fn main() -> io::Result<()> {
    let stdin = io::stdin();
    let mut input = BufReader::with_capacity(1 << 20, stdin.lock());
    let stdout = io::stdout();
    let mut out = stdout.lock();
    let mut re: Option<Regex> = None;
    let mut hay: Vec<u8> = Vec::new();
    while let Some((letter, length)) = read_header(&mut input)? {
        let payload = read_payload(&mut input, length)?;
        let reply = match letter {
            b'P' if !payload.is_empty() => match build(&payload[1..], payload[0] == b'1') {
                Ok(r) => {
                    re = Some(r);
                    "ok".to_string()
                }
                Err(e) => {
                    re = None;
                    format!("err {}", e)
                }
            },
            b'H' => {
                hay = payload;
                "ok".to_string()
            }
            b'C' => match &re {
                Some(r) => {
                    let t0 = Instant::now();
                    let count = count_all(r, &hay);
                    format!("{} {:.9}", count, t0.elapsed().as_secs_f64())
                }
                None => "err no pattern".to_string(),
            },
            b'K' => {
                let patterns = split_patterns(&payload);
                let mut rejected = 0;
                let mut first = String::from("-");
                let t0 = Instant::now();
                for p in patterns {
                    if let Err(e) = build(p, false) {
                        if rejected == 0 {
                            first = e;
                        }
                        rejected += 1;
                    }
                }
                format!("{} {:.9} {}", rejected, t0.elapsed().as_secs_f64(), first)
            }
            _ => "err unknown command".to_string(),
        };
        writeln!(out, "{}", reply)?;
        out.flush()?;
    }
    Ok(())
}

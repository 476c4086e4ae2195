// The four exports and the search window's lifetime: creation, parenting, placement, showing
// again, closing and freeing, against the in-memory editor.
#include <gtest/gtest.h>

#include "FakeHost.h"
#include "plugin/Exports.h"
#include "plugin/PluginWindow.h"
#include "ui/headless/HeadlessBackend.h"

namespace {

// Tests run against one process-wide plugin and one fake editor, so each starts by freeing the
// window, resetting the fake and setting mainWindow[2], the editor window's right edge, to 800.
// The tests then call the exports and check the result from three sides: the calls logged by the
// fake, the headless backend's windows, and the plugin's own searchWindow and pluginId.
class Exports : public ::testing::Test {
 protected:
  void SetUp() override {
    plgWinFree();
    Fake().Reset("");
    Fake().mainWindow[2] = 800;
  }
  void TearDown() override { plgWinFree(); }

  // Compares whole log lines, so a call that logs an argument is only counted when the argument is
  // part of the text, as with the handle after tvSetParentToMainWin.
  static int Count(const std::string& line) {
    int n = 0;
    for (const auto& l : Fake().log) n += l == line;
    return n;
  }
};

TEST_F(Exports, NothingBeforeTheFirstShow) {
  EXPECT_EQ(plgGetWinHandle(), 0u);
  plgWinFree();
  EXPECT_EQ(plgGetWinHandle(), 0u);
  EXPECT_EQ(searchWindow, nullptr);
  EXPECT_TRUE(Fake().log.empty());
}

TEST_F(Exports, FirstShowParentsShowsAndPlaces) {
  int windowsBefore = ui::headless::WindowCount();
  // Starts as true, so the check below also fails if the parenting call never arrives.
  bool visibleWhenParented = true;
  Fake().onCall = [&](const std::string& line) {
    if (line.rfind("tvSetParentToMainWin", 0) == 0)
      visibleWhenParented = ui::headless::IsVisible(Fake().parentedWindow);
  };
  uint32_t h = plgShow();
  ASSERT_NE(h, 0u);
  EXPECT_EQ(plgGetWinHandle(), h);
  EXPECT_EQ(Fake().log, (std::vector<std::string>{"tvSetParentToMainWin " + std::to_string(h),
                                                  "tvGetMainWinPos"}));
  EXPECT_FALSE(visibleWhenParented);  // parented while still hidden
  EXPECT_TRUE(ui::headless::IsVisible(h));
  EXPECT_EQ(ui::headless::FrontWindow(), h);
  // From the right edge 800: right is 800 - 10 = 790, left is 790 - 291 = 499, and the top is 0.
  EXPECT_EQ(ui::headless::WindowRect(h), (ui::TRect{499, 0, 790, 143}));
  EXPECT_EQ(ui::headless::WindowCount(), windowsBefore + 1);
}

TEST_F(Exports, PlacementFollowsTheMainWindowsRightEdge) {
  struct Case {
    int32_t right;
    ui::TRect expected;
  };
  const Case cases[] = {
      {800, {499, 0, 790, 143}},
      {1920, {1619, 0, 1910, 143}},
      {100, {-201, 0, 90, 143}},  // a window narrower than the tool: the arithmetic as it stands
      {0, {-301, 0, -10, 143}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.right);
    // A window that still exists keeps its place on the next show, so each case needs a new one.
    plgWinFree();
    Fake().mainWindow[2] = c.right;
    uint32_t h = plgShow();
    EXPECT_EQ(ui::headless::WindowRect(h), c.expected);
  }
}

TEST_F(Exports, SecondShowKeepsHandleAndPlace) {
  uint32_t h = plgShow();
  // The user moves the window; the next show must leave it there.
  searchWindow->SetBounds(20, 30, 291, 143);
  // Drops the first show's calls; the counts below then cover the second show alone.
  Fake().log.clear();
  EXPECT_EQ(plgShow(), h);
  // SetBounds takes width and height while TRect holds right and bottom: 20 + 291 = 311 and 30 +
  // 143 = 173.
  EXPECT_EQ(ui::headless::WindowRect(h), (ui::TRect{20, 30, 311, 173}));
  EXPECT_EQ(Count("tvGetMainWinPos"), 0);
  EXPECT_EQ(Count("tvSetParentToMainWin " + std::to_string(h)), 0);
  EXPECT_TRUE(ui::headless::IsVisible(h));
}

TEST_F(Exports, CloseHidesAndShowBringsBack) {
  uint32_t h = plgShow();
  ASSERT_TRUE(ui::headless::PressClose(h));
  EXPECT_FALSE(ui::headless::IsVisible(h));
  EXPECT_EQ(plgGetWinHandle(), h);
  EXPECT_NE(searchWindow, nullptr);
  EXPECT_EQ(plgShow(), h);
  EXPECT_TRUE(ui::headless::IsVisible(h));
  EXPECT_EQ(ui::headless::WindowRect(h), (ui::TRect{499, 0, 790, 143}));
}

TEST_F(Exports, FreeThenShowMakesANewPlacedWindow) {
  uint32_t first = plgShow();
  // Moved away from the default place, so the rectangle checked at the end can only come from
  // placing the new window.
  searchWindow->SetBounds(5, 5, 291, 143);
  int windows = ui::headless::WindowCount();
  plgWinFree();
  EXPECT_EQ(plgGetWinHandle(), 0u);
  EXPECT_EQ(ui::headless::WindowCount(), windows - 1);
  EXPECT_EQ(ui::headless::ControlOfHandle(first), nullptr);  // its native windows are gone
  Fake().log.clear();
  uint32_t second = plgShow();
  EXPECT_NE(second, 0u);
  EXPECT_NE(second, first);
  EXPECT_EQ(Count("tvGetMainWinPos"), 1);
  EXPECT_EQ(ui::headless::WindowRect(second), (ui::TRect{499, 0, 790, 143}));
  // A new window starts from its description again.
  EXPECT_TRUE(searchWindow->cbWrap->Checked());
  EXPECT_EQ(searchWindow->edSearch->Text(), "");
}

TEST_F(Exports, SetIdStoresAndReturns) {
  EXPECT_EQ(plgSetId(42), 42);
  EXPECT_EQ(pluginId, 42);
  EXPECT_EQ(plgSetId(-7), -7);
  EXPECT_EQ(pluginId, -7);
}

TEST_F(Exports, CheckStatesSurviveClosing) {
  uint32_t h = plgShow();
  // Both boxes are set to the opposite of their initial states; a window rebuilt on the second
  // show would give itself away.
  searchWindow->cbRegex->SetChecked(true);
  searchWindow->cbWrap->SetChecked(false);
  ui::headless::PressClose(h);
  plgShow();
  EXPECT_TRUE(searchWindow->cbRegex->Checked());
  EXPECT_FALSE(searchWindow->cbWrap->Checked());
}

}  // namespace

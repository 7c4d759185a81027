// What the window reports as changed after its events, so that only that is shown again: the
// areas where drawn elements were and are, whether the board beneath the inverted elements
// changed, and which frames, labels, menus and other controls changed.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "form_fixture.h"
#include "window/form1.h"

namespace krokvall {
namespace {

class ReportedChanges : public LoadedForm {
 protected:
  ReportedChanges() { form.TakeChanges(); }

  static bool Covers(const Changes& changes, float x, float y) {
    const auto covers = [&](const ctl::Rect& area) { return area.Contains(x, y); };
    return std::ranges::any_of(changes.dirtyAreas, covers) ||
           std::ranges::any_of(changes.invertedAreas, covers);
  }
};

TEST(ChangesOfTheLoad, reportTheBoardTheColoursAndTheSidePanel) {
  Form1 form;
  EXPECT_TRUE(form.TakeChanges().Empty());

  form.FormLoad();
  const Changes changes = form.TakeChanges();

  EXPECT_TRUE(changes.captionOrBackColorChanged);
  EXPECT_TRUE(changes.boardCacheStale);
  EXPECT_EQ(changes.frames, (std::vector{1, 2, 3, 4, 5}));
  EXPECT_EQ(changes.labels, (std::vector{1, 2, 3, 4, 5}));
  EXPECT_TRUE(changes.helpLabels.empty());
  EXPECT_FALSE(changes.timerChanged);
  EXPECT_TRUE(form.TakeChanges().Empty());
}

TEST_F(ReportedChanges, tickRepaintsTheLinesWhereTheyWereAndWhereTheyAreButNotTheBoard) {
  form.Timer1Tick();
  const Changes changes = form.TakeChanges();

  EXPECT_FALSE(changes.boardCacheStale);
  EXPECT_TRUE(Covers(changes, 100, -1));  // Line1 before
  EXPECT_TRUE(Covers(changes, 100, 0));   // Line1 now
  EXPECT_TRUE(Covers(changes, -1, 100));  // Line2 before
  EXPECT_TRUE(Covers(changes, 0, 100));   // Line2 now
  EXPECT_TRUE(changes.frames.empty());
  EXPECT_TRUE(changes.labels.empty());
  EXPECT_FALSE(changes.menusChanged);
  EXPECT_TRUE(form.TakeChanges().Empty());
}

// A front end caches the elements below the first shown inverted one. The aiming lines lie just
// outside the client area until the first tick, so until then the whole drawing order is board;
// after it the board ends below Line1. A dart goes in front of the lines, and the next tick puts
// the lines in front of it again, so that the board then ends below the dart.
TEST_F(ReportedChanges, theBoardEndsBelowTheFirstInvertedElementThatReachesTheClientArea) {
  const auto boardEndsAt = [&] {
    const std::vector<Drawn> order = form.DrawingOrder();
    const std::size_t end = BoardEnd(order);
    return end == order.size() ? std::string("end") : NameOf(form, order[end]);
  };
  EXPECT_EQ(boardEndsAt(), "end");

  form.Timer1Tick();
  EXPECT_EQ(boardEndsAt(), "Line1");

  form.FormClick();
  EXPECT_EQ(boardEndsAt(), "Line1");

  form.Timer1Tick();
  EXPECT_EQ(boardEndsAt(), "shpPil(0)");
}

TEST_F(ReportedChanges, throwRepaintsTheMarkerAndTheReadOuts) {
  AimAt(150, 100);
  form.TakeChanges();

  form.FormClick();
  const Changes changes = form.TakeChanges();

  EXPECT_FALSE(changes.boardCacheStale);
  EXPECT_TRUE(Covers(changes, 150, 100));
  EXPECT_EQ(changes.frames, (std::vector{4, 5}));
  EXPECT_EQ(changes.labels, (std::vector{4, 5}));
}

TEST_F(ReportedChanges, collectingRepaintsWhereTheMarkersLay) {
  const std::vector<std::pair<float, float>> darts = {{150, 100}, {60, 200}, {250, 250}};
  for (const auto& [x, y] : darts) {
    AimAt(x, y);
    form.FormClick();
  }
  form.TakeChanges();

  form.FormClick();
  const Changes changes = form.TakeChanges();

  for (const auto& [x, y] : darts) {
    EXPECT_TRUE(Covers(changes, x, y)) << x << ", " << y;
  }
  EXPECT_EQ(changes.frames, (std::vector{3}));
  EXPECT_EQ(changes.labels, (std::vector{5}));
}

TEST_F(ReportedChanges, menuItemsReportTheirControls) {
  form.MnuHurClick();
  Changes changes = form.TakeChanges();
  EXPECT_EQ(changes.frames, (std::vector{0}));
  EXPECT_TRUE(changes.menusChanged);
  EXPECT_FALSE(changes.boardCacheStale);

  form.MnuNivåClick();
  changes = form.TakeChanges();
  EXPECT_TRUE(changes.scrollBarChanged);
  EXPECT_TRUE(changes.timerChanged);
  EXPECT_TRUE(changes.menusChanged);

  form.ScrollBarMoved(7);
  changes = form.TakeChanges();
  EXPECT_TRUE(changes.timerChanged);

  form.MnuAvslutaClick();
  EXPECT_TRUE(form.TakeChanges().closed);
}

// A front end closes the window when told, once: after that nothing is left to show, and a second
// close (the close button after "&Avsluta") is not news either.
TEST_F(ReportedChanges, closeIsReportedOnceAndThenNothingIsLeftToShow) {
  form.MnuAvslutaClick();
  EXPECT_TRUE(form.TakeChanges().closed);
  EXPECT_TRUE(form.TakeChanges().Empty());
  form.FormUnload();
  EXPECT_TRUE(form.TakeChanges().Empty());
  EXPECT_TRUE(form.IsClosed());
}

}  // namespace
}  // namespace krokvall

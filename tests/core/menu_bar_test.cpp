// The window's menu bar as one table that every front end builds its menus from: each menu
// control in its place, under its title, and each item's click event behind it.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "form_fixture.h"
#include "window/form1.h"
#include "window/game_texts.h"
#include "window/menu_bar.h"

namespace krokvall {
namespace {

using tests::PrintTo;

// Title and item captions are joined into one line per entry, so a single comparison with the
// literal list catches an item that is lost, repeated, moved or put under the wrong title.
TEST(MenuBar, holdsEveryMenuItemOnceUnderItsTitleInTheOrderTheBarShowsThem) {
  const Form1 form;
  std::vector<std::string> lines;
  for (const MenuEntry& entry : MenuBar()) {
    lines.push_back(entry.title(form).caption + " | " + entry.item(form).caption);
    // The check works both ways: a separator must have no click event, and an ordinary item must
    // not lack one.
    EXPECT_EQ(entry.choose == nullptr, entry.item(form).IsSeparator()) << entry.id;
    // Addresses are compared, so the lookup has to return the bar's own entry and not a copy. Two
    // entries sharing an id would fail here too, since one id leads to one entry.
    EXPECT_EQ(FindMenuEntry(entry.id), &entry);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "&Meny | Kör \"klockan\"",
                       "&Meny | &Kör 301-an",
                       "&Meny | &Kör 501-an",
                       "&Meny | -",
                       "&Meny | &Avsluta",
                       "&Inställningar | &SpelNivå",
                       "&Hjälp | &Hur gör man...?",
                   }));
  // The game items stop at mnuNytt(2). The next index must give null rather than a neighbouring
  // entry.
  EXPECT_EQ(FindMenuEntry("mnuNytt(3)"), nullptr);
}

TEST(MenuBar, theItemsThatShowOrHideSomethingAreTheTogglesAndTheSpeedBarIsNamedAfterOne) {
  Form1 form;
  std::vector<std::string> toggles;
  for (const MenuEntry& entry : MenuBar()) {
    if (entry.toggles) {
      toggles.push_back(std::string(entry.id));
    }
  }
  EXPECT_EQ(toggles, (std::vector<std::string>{"mnuNivå", "mnuHur"}));

  // A screen reader hears the speed bar as its item, and its value as what the number is.
  EXPECT_EQ(form.SpeedBarName(), "SpelNivå");
  // The value 1 is in the list because it alone takes the singular "millisekund"; 25 and 50 take
  // the plural.
  for (const auto& [value, text] :
       std::vector<std::pair<int, std::string>>{{25, "25 millisekunder per pixel"},
                                                {1, "1 millisekund per pixel"},
                                                {50, "50 millisekunder per pixel"}}) {
    form.ScrollBarMoved(value);
    EXPECT_EQ(form.SpeedBarValueText(), text);
  }
}

// The menus as every front end shows them: the bar's lines grouped under their titles, each menu
// once, in the bar's order.
TEST(MenuBar, groupsItsLinesUnderTheirTitlesOnce) {
  const Form1 form;
  std::vector<std::string> menus;
  // Counts on across all the menus without a reset, so it is also the index of the next line in
  // the flat bar.
  std::size_t lines = 0;
  for (const Menu& menu : Menus()) {
    std::string shown = menu.title(form).caption + ":";
    for (const MenuEntry& entry : menu.entries) {
      EXPECT_EQ(&entry.title(form), &menu.title(form)) << entry.id;
      // The grouped entries must be the very elements of MenuBar(), in the same sequence; equal
      // copies would fail.
      EXPECT_EQ(&entry, &MenuBar()[lines++]) << "out of the bar's order: " << entry.id;
      shown += " " + std::string(entry.id);
    }
    menus.push_back(shown);
  }
  // The loop checks just the lines it meets, so this is what catches entries at the end of the bar
  // that no menu took in.
  EXPECT_EQ(lines, MenuBar().size());
  EXPECT_EQ(menus, (std::vector<std::string>{
                       "&Meny: mnuNytt(0) mnuNytt(1) mnuNytt(2) mnuTomt mnuAvsluta",
                       "&Inställningar: mnuNivå",
                       "&Hjälp: mnuHur",
                   }));
}

// A caption as a menu shows it, and where its access key is underlined in it.
TEST(MenuItem, showsItsCaptionWithoutTheAmpersandAndKnowsWhereItsAccessKeyIs) {
  struct Row {
    const char* caption;
    const char* shown;
    const char* key;
    // A byte offset into the shown caption, not a count of letters. In "Kör 301-an" the ö takes
    // two bytes in UTF-8, so the 3 is at 1 + 2 + 1 + 1 = 5. It is npos when there is no access
    // key.
    std::size_t at;
  };
  // "Slut&" is the edge case: the trailing ampersand vanishes from the shown caption, yet with no
  // character after it there is no access key.
  for (const Row& row : {Row{"&Meny", "Meny", "M", 0}, Row{"Kör &301-an", "Kör 301-an", "3", 5},
                         Row{"Sk&ål", "Skål", "å", 2},
                         Row{"Kör \"klockan\"", "Kör \"klockan\"", "", std::string::npos},
                         Row{"Slut&", "Slut", "", std::string::npos}}) {
    const ctl::MenuItem item{.caption = row.caption};
    EXPECT_EQ(item.ShownCaption(), row.shown) << row.caption;
    EXPECT_EQ(item.AccessKey(), row.key) << row.caption;
    EXPECT_EQ(item.AccessKeyAt(), row.at) << row.caption;
  }
}

struct ChoiceRow {
  std::string name;
  const char* id;
  std::function<bool(const Form1&)> done;  // whether the item's event ran
};

class MenuChoice : public LoadedForm, public ::testing::WithParamInterface<ChoiceRow> {};

// Each item is chosen in a game of 301, so that every game choice changes the game.
TEST_P(MenuChoice, runsTheClickEventOfItsItem) {
  form.MnuNyttClick(k301);
  const MenuEntry* entry = FindMenuEntry(GetParam().id);
  // Both asserts end the test before a null entry is read or a null event is called.
  ASSERT_NE(entry, nullptr);
  ASSERT_NE(entry->choose, nullptr);
  entry->choose(form);
  EXPECT_TRUE(GetParam().done(form));
}

INSTANTIATE_TEST_SUITE_P(
    EveryItem, MenuChoice,
    ::testing::Values(
        ChoiceRow{"RoundTheClock", "mnuNytt(0)",
                  [](const Form1& f) {
                    return f.State().gameMode == kRoundTheClock && f.Frame(kToHit).visible;
                  }},
        ChoiceRow{"Game301", "mnuNytt(1)",
                  [](const Form1& f) {
                    return f.State().gameMode == k301 && f.Label(kPointsLeft).caption == "301";
                  }},
        ChoiceRow{"Game501", "mnuNytt(2)",
                  [](const Form1& f) {
                    return f.State().gameMode == k501 && f.Label(kPointsLeft).caption == "501";
                  }},
        ChoiceRow{"Quit", "mnuAvsluta", [](const Form1& f) { return f.IsClosed(); }},
        ChoiceRow{"Level", "mnuNivå",
                  [](const Form1& f) { return f.HScroll1.visible && f.mnuNivå.checked; }},
        ChoiceRow{"Help", "mnuHur",
                  [](const Form1& f) { return f.Frame(kHelpPanel).visible && f.mnuHur.checked; }}),
    RowName());

struct AccessKeyRow {
  std::string name;
  const char* caption;
  const char* key;
};

// The key is a whole character, not a byte: "&Ärende" must give both UTF-8 bytes of Ä, and
// "Nivå&å" both bytes of the last å. Without an ampersand, or with nothing after it, the key is an
// empty string.
class AccessKey : public ::testing::TestWithParam<AccessKeyRow> {};

TEST_P(AccessKey, isTheCharacterAfterTheAmpersand) {
  // The caption is given by position here, so this relies on it being the first member of
  // MenuItem.
  EXPECT_EQ(ctl::MenuItem{GetParam().caption}.AccessKey(), GetParam().key);
}

INSTANTIATE_TEST_SUITE_P(Captions, AccessKey,
                         ::testing::Values(AccessKeyRow{"First", "&Meny", "M"},
                                           AccessKeyRow{"Inside", "Spel&Nivå", "N"},
                                           AccessKeyRow{"TwoBytes", "&Ärende", "Ä"},
                                           AccessKeyRow{"TwoBytesLast", "Nivå&å", "å"},
                                           AccessKeyRow{"None", "Kör \"klockan\"", ""},
                                           AccessKeyRow{"AmpersandLast", "Meny&", ""},
                                           AccessKeyRow{"Separator", "-", ""}),
                         RowName());

}  // namespace
}  // namespace krokvall

#include <gtest/gtest.h>

#include "formhelpers/window_lookup.h"

namespace quella::formhelpers {
namespace {

TEST(WindowLookup, PatternsMatchAsTheLookupReadsThem)
{
    struct Case {
        const char* text;
        const char* pattern;
        bool matches;
    };
    const Case cases[] = {
        {"QUELLA", "QUELLA", true},
        {"QUELLA", "quella", false},  // case counts
        {"Quella - PLANT.QLW", "Quella*", true},
        {"Quella - PLANT.QLW", "*PLANT.QLW", true},
        {"Quella - PLANT.QLW", "*LANT*", true},
        {"Quella", "Quell?", true},
        {"Quell", "Quell?", false},
        {"Quella 6", "Quella #", true},
        {"Quella x", "Quella #", false},
        {"Plan B", "Plan [ABC]", true},
        {"Plan D", "Plan [A-C]", false},
        {"Plan D", "Plan [!A-C]", true},
        {"Plan -", "Plan [A-]", true},  // a dash at the end is itself
        {"a[b", "a[[]b", true},         // an opening bracket as a list of one
        {"a[b", "a[b", false},          // unclosed: nothing matches
        {"", "*", true},
        {"", "?", false},
        {"Abc", "**c", true},
        {"Größe", "Gr??e", true},  // characters, not bytes
    };
    for (const Case& c : cases) EXPECT_EQ(MatchesPattern(c.text, c.pattern), c.matches) << c.text << " ~ " << c.pattern;
}

TEST(WindowLookup, ProgramWindowByCaptionGoesByClassOrderThenExactEndBegin)
{
    const std::vector<WindowEntry> windows = {
        {"Quella - PLANT.QLW", "ThunderRT6MDIForm"},
        {"Check for Update", "ThunderRT6FormDC"},
        {"Report Quella", "ThunderRT6FormDC"},
        {"Quella", "ThunderRT6FormDC"},
        {"Quella", "QDialog"},  // not a window of the family
        {"Options [Quella]", "ThunderRT6FormDC"},
    };
    struct Case {
        const char* caption;
        int found;
    };
    const Case cases[] = {
        // The MDI class comes before the form classes, so its beginning wins over a form's exact caption.
        {"Quella", 0},
        {"Check for Update", 1},
        {"Update", 1},  // ends with it
        {"Check", 1},   // begins with it
        {"PLANT.QLW", 0},
        {"Report", 2},
        {"Options [Quella]", -1},  // a bracket makes it a pattern: "[Quella]" is one letter
        {"Options [[]Quella]", 5},
        {"Nothing", -1},
        {"", 0},  // every caption ends with an empty text
    };
    for (const Case& c : cases) EXPECT_EQ(FindProgramWindowByCaption(windows, c.caption), c.found) << c.caption;

    // Within one class the window equal to the text wins over one that only ends with it, wherever it stands.
    const std::vector<WindowEntry> forms = {{"Old Quella", "ThunderRT6FormDC"}, {"Quella", "ThunderRT6FormDC"}};
    EXPECT_EQ(FindProgramWindowByCaption(forms, "Quella"), 1);
    EXPECT_EQ(FindWindowByCaptionAndClass(forms, "*Quella", "Thunder*"), 0);
    EXPECT_EQ(FindWindowByCaptionAndClass(forms, "*Quella", "Thunder"), -1);

    // Texts are read up to 254 characters.
    const std::vector<WindowEntry> longer = {{std::string(254, 'a') + "TAIL", "ThunderRT6FormDC"}};
    EXPECT_EQ(FindWindowByCaptionAndClass(longer, "*TAIL", "*"), -1);
    EXPECT_EQ(FindWindowByCaptionAndClass(longer, std::string(254, '?'), "*"), 0);
}

}  // namespace
}  // namespace quella::formhelpers

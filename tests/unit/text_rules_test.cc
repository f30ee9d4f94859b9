/*
 * Unit tests that pin down the catalogue's text rules by exact output: cutting and scanning plugin
 * names, locale-independent numbers, tooltip and port summary assembly, search matching with case
 * and accent folding, repairing and trimming raw strings for display, and the tray summary. Each
 * test calls the functions directly with literal inputs, so any change to separators, order or
 * length limits shows up here. The number test swaps the global locale and puts the old one back
 * at its end.
 */
#include "catalogue/text_rules.h"
#include "common/number_text.h"
#include "support/ustring_printer.h"

#include <gtest/gtest.h>
#include <locale>

namespace quillon::catalogue {
namespace {

TEST(NameRule, CutsOnlyNamesLongerThan25CharactersAtTheFirstDash)
{
  // Exactly 25 characters with " - ": whole.
  EXPECT_EQ(cut_name("Reverb - Hall Stereo 1234"), "Reverb - Hall Stereo 1234");
  // 26 characters without " - ": whole.
  EXPECT_EQ(cut_name("Reverberation Hall Stereo1"),
            "Reverberation Hall Stereo1");
  // Longer, two dashes: cut at the first, the dash goes too.
  EXPECT_EQ(cut_name("Calf Reverb - Hall - Large Room"), "Calf Reverb");
  // Only bare dashes here, so even at 33 characters the name stays whole: the cut looks for " - ",
  // not for "-" alone.
  EXPECT_EQ(cut_name("Calf Reverb-Hall-Large Room Plate"),
            "Calf Reverb-Hall-Large Room Plate");
}

TEST(NameRule, CountsCharactersNotBytes)
{
  // 20 characters, 31 bytes: not cut.
  const Glib::ustring name = "Äöüß - éèàçñÅÆØ åäöx";
  // Glib::ustring::size counts characters, not bytes.
  ASSERT_EQ(name.size(), 20u);
  // bytes() counts UTF-8 bytes, so a limit measured in bytes would have cut this name.
  ASSERT_GT(name.bytes(), 25u);
  EXPECT_EQ(cut_name(name), name);
  // 26 characters of which some are two bytes: cut.
  EXPECT_EQ(cut_name("Ärger - Überschwang Ödland"), "Ärger");
}

TEST(NameRule, ScanKeepsTheWholeNameWhenTheCutLeavesNothing)
{
  const Glib::ustring name = " - a name that starts with a dash";
  // The separator sits at the very start, so the cut leaves an empty name.
  EXPECT_EQ(cut_name(name), "");
  // scan_name falls back to the whole name when the cut would leave nothing, and otherwise agrees
  // with cut_name.
  EXPECT_EQ(scan_name(name), name);
  EXPECT_EQ(scan_name("Calf Reverb - Hall - Large Room"), "Calf Reverb");
}

// Groups thousands in threes with '.', so any formatter that followed the global locale would give
// "1.234.567".
struct GroupingPunct : std::numpunct<char>
{
  char do_thousands_sep() const override { return '.'; }
  std::string do_grouping() const override { return "\3"; }
};

TEST(NumberText, IsPlainDigitsWhateverTheLocale)
{
  // std::locale::global returns the previous global locale, which is kept so that later tests are
  // not affected.
  const std::locale saved =
    std::locale::global(std::locale(std::locale::classic(), new GroupingPunct));
  EXPECT_EQ(number_text(1234567), "1234567");
  EXPECT_EQ(number_text(10), "10");
  EXPECT_EQ(number_text(0), "0");
  EXPECT_EQ(number_text(-3), "-3");
  std::locale::global(saved);
}

TEST(Tooltip, ClassAuthorAndPortLines)
{
  PortCounts stereo;
  stereo.audio_inputs = 2;
  stereo.audio_outputs = 2;
  // The port summary begins with its own "\n", so it joins straight onto the author line.
  EXPECT_EQ(tooltip_text("Delay",
                         Glib::ustring("Example Audio"),
                         " \nby ",
                         port_summary_text(stereo)),
            "Delay \nby Example Audio\nAudio Inputs: 2\nAudio Outputs: 2");
  // With no author the separator is left out as well, and an empty summary adds nothing.
  EXPECT_EQ(tooltip_text("Delay", std::nullopt, " \nby ", ""), "Delay");
  // An author node with an empty text still makes its line.
  EXPECT_EQ(tooltip_text("Delay", Glib::ustring(), " \nby ", ""),
            "Delay \nby ");
}

TEST(PortSummary, OneLinePerNonZeroCountInFixedOrder)
{
  // All counts at zero give an empty string, with no leading newline.
  EXPECT_EQ(port_summary_text(PortCounts{}), "");
  PortCounts instrument;
  instrument.audio_outputs = 2;
  instrument.midi_inputs = 1;
  EXPECT_EQ(port_summary_text(instrument),
            "\nAudio Outputs: 2\nMidi Inputs: 1");
  PortCounts many;
  many.audio_inputs = 10;
  many.midi_outputs = 3;
  EXPECT_EQ(port_summary_text(many), "\nAudio Inputs: 10\nMidi Outputs: 3");
}

TEST(Search, MatchesAcrossJoinsInAnyLetterCase)
{
  // Name, class and URI are joined with nothing between them, so a typed word may run across a
  // join, as "drivedist" does.
  const std::string text =
    match_text("Überdrive", "Distortion", "urn:example:over");
  EXPECT_TRUE(search_matches(text, search_words("ÜBER")));
  EXPECT_TRUE(search_matches(text, search_words("drivedist"))); // name|class
  EXPECT_TRUE(search_matches(text, search_words("TIONURN:")));  // class|URI
  // Empty or blank input places no condition, so it matches any text.
  EXPECT_TRUE(search_matches(text, search_words("")));          // empty text
  EXPECT_TRUE(search_matches(text, search_words("  ")));
  EXPECT_FALSE(search_matches(text, search_words("reverb")));
  EXPECT_TRUE(
    search_matches(match_text("ΣΟΦΙΑ", "", ""), search_words("σοφια")));
}

TEST(Search, FindsAWordEndingInSigmaWhateverFollowsIt)
{
  // Joined with the class label, the name's last capital sigma is inside a
  // word; typed alone, at its end. Both must still meet.
  const std::string text = match_text("ΣΟΦΙΑ ΗΧΟΣ", "Delay", "urn:x");
  EXPECT_TRUE(search_matches(text, search_words("ΣΟΦΙΑ ΗΧΟΣ")));
  EXPECT_TRUE(search_matches(text, search_words("ηχος"))); // final sigma
  EXPECT_TRUE(search_matches(text, search_words("Σ")));
  EXPECT_TRUE(search_matches(text, search_words("ΗΧΟΣDELAY")));
  // A doubled sigma must not match, so folding maps each sigma form without merging repeats.
  EXPECT_FALSE(search_matches(text, search_words("ηχοςς")));
}

TEST(Search, MakersWordsInAnyOrderAndAccentsFolded)
{
  // The fourth argument is the maker, kept apart from the URI so that no word spans the two.
  const std::string text = match_text("Plate Reverb",
                                      "Reverb Plugin",
                                      "http://plugin.org.uk/swh-plugins/plate",
                                      "Steve Harris");
  const std::vector<std::pair<const char*, bool>> cases = {
    { "Steve Harris", true },
    { "harris plate", true },
    { "reverb plate", true },
    { "plate chorus", false },
    // The maker stands apart: no word runs from the URI into it.
    { "platesteve", false },
  };
  for (const auto& [typed, found] : cases)
    EXPECT_EQ(search_matches(text, search_words(typed)), found) << typed;
  const std::string accented = match_text("Élégante Hôtel", "", "urn:x");
  for (const char* typed : { "elegante", "HOTEL", "élégante", "ÉLÉGANTE" })
    EXPECT_TRUE(search_matches(accented, search_words(typed))) << typed;
  // Folding splits the "fi" ligature into two letters, drops accents and lowers the case.
  EXPECT_EQ(folded("ﬁlter Ñ"), "filter n");
}

TEST(ValidText, NullAndInvalidBytesBecomeSafeText)
{
  EXPECT_EQ(valid_text(nullptr), "");
  // Contains bytes that are not valid UTF-8; the result must still validate and keep the good
  // prefix.
  const Glib::ustring repaired = valid_text("ab\xed\xa0\x80z\xff");
  EXPECT_TRUE(repaired.validate());
  EXPECT_EQ(repaired.substr(0, 2), "ab");
  EXPECT_EQ(valid_text("plain"), "plain");
}

TEST(ShownText, BlanksControlsAndCutsLongTextsOnACharacter)
{
  // One character short of the limit, so one more two-byte character still fits, while two
  // overflow and the last one becomes the ellipsis.
  const std::string full(shown_text_length - 1, 'a');
  const struct
  {
    std::string given;
    std::string shown;
  } cases[] = {
    { "two\nlines\tand\x7f \u2028end", "two lines and   end" },
    { "bad \xff byte", "bad \ufffd byte" },
    { full + "\u00e9", full + "\u00e9" },
    { full + "\u00e9\u00e9", full + "\u00e9\u2026" },
    { std::string(1000000, '\n'),
      std::string(shown_text_length, ' ') + "\u2026" },
  };
  for (const auto& each : cases)
    EXPECT_EQ(shown_text(each.given.c_str()).raw(), each.shown);
  EXPECT_EQ(shown_text(nullptr), "");
}

TEST(TrayText, CountsThenTheInvalidUris)
{
  EXPECT_EQ(tray_text(0, 0, ""),
            "0 valid plugins installed\n0 invalid plugins found");
  // The list of invalid URIs is appended as given, including its leading newlines.
  EXPECT_EQ(tray_text(120, 2, "\nurn:a\nurn:b"),
            "120 valid plugins installed\n2 invalid plugins found\nurn:a\n"
            "urn:b");
}

} // namespace
} // namespace quillon::catalogue

/*
 * Checks that fonts resolve, fall back and measure the way fontconfig and FreeType say they
 * should. Fontconfig writes a configuration that includes the system one and the program's alias
 * file, runs a fontconfig tool under it and returns the tool's output. FcMatch and FaceName put
 * both sides into the same "file\nindex" text, so a test compares plain strings. Some tests call
 * JFontManager::Fini and Init, change LANG or set the default font, so the registry, the locale
 * and the default font are state the tests share.
 */
#include "ExternalTools.h"
#include "FontLocale.h"

#include <support/TestEnvironment.h>
#include <viewkit/JFont.h>
#include <viewkit/JFontFamily.h>
#include <viewkit/JFontManager.h>
#include <viewkit/JFontMetrics.h>
#include <viewkit/JTextMask.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// A fontconfig tool's output under the program's alias configuration.
std::string Fontconfig(const std::vector<std::string>& arguments)
{
    const std::string folder = MakeTestFolder("fontconfig");
    const std::string config = folder + "/fonts.conf";
    // The alias file's path is made absolute from the current directory, so the tests must run
    // where viewkit/FontAliases.conf is found; the system configuration is included before it.
    std::ofstream(config)
        << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
        << "<fontconfig><include>/etc/fonts/fonts.conf</include><include>"
        << std::filesystem::absolute("viewkit/FontAliases.conf").string() << "</include></fontconfig>\n";
    const std::string output = folder + "/answer";
    // A failing tool yields "<tool> failed" instead of aborting, so the caller's string comparison
    // fails with that text in its message.
    if (RunProgram(arguments, output, {"FONTCONFIG_FILE=" + config}) != 0)
        return arguments[0] + " failed";
    std::stringstream answer;
    // Reads the whole answer file through its stream buffer.
    answer << std::ifstream(output).rdbuf();
    return answer.str();
}

// fc-match's answer: "file\nindex".
std::string FcMatch(const std::string& family)
{
    // No newline follows the index, which matches FaceName's format exactly.
    return Fontconfig({"fc-match", "-f", "%{file}\n%{index}", family});
}

std::string FaceName(const JFontFace* face)
{
    // A missing face reads "none", the same text the fallback test expects when no listed font has
    // the character.
    return face ? std::string(face->mFile.Data()) + "\n" + std::to_string(face->mIndex) : "none";
}

// For each name, including the generic monospace, the face JFont picks must be the file and
// collection index that fc-match reports under the same aliases.
TEST(JFont, ResolvesFamiliesLikeFcMatch)
{
    for (const char* family : {"Microsoft YaHei", "微软雅黑", "WenQuanYi Micro Hei",
                               "WenQuanYi Micro Hei Mono", "DejaVu Sans Mono", "monospace"}) {
        SCOPED_TRACE(family);
        const JFont font(family, 12, JFont::Normal, 80);
        ASSERT_NE(font.Face(), nullptr);
        EXPECT_EQ(FcMatch(family), FaceName(font.Face()));
    }
    // An alias reports the family it resolved to, not the name it was asked for.
    EXPECT_EQ(JFont("Microsoft YaHei", 12, JFont::Normal, 80).Family(), "WenQuanYi Micro Hei");
}

// A name that names no installed family stands for the family fontconfig
// substitutes: the same each time it is asked for, and the new registry's
// after Fini.
TEST(JFont, SubstitutedFamiliesFollowTheRegistry)
{
    // The second round checks that after Fini a fresh Init builds a new registry, and that the
    // substitute is again that registry's own entry.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(JFontManager::Init());
        const auto installed = JFontManager::DataBase().Find("WenQuanYi Micro Hei");
        ASSERT_NE(installed, JFontManager::DataBase().end());
        // Asking twice must return the same family object with the installed face count, so
        // repeated lookups neither create a second family nor add faces.
        for (int ask = 0; ask < 2; ++ask) {
            JFontFamily* family = JFontManager::GetFamily("Microsoft YaHei");
            ASSERT_EQ(family, installed->second);
            EXPECT_EQ(family->Faces().Size(), installed->second->Faces().Size());
        }
        JFontManager::Fini();
    }
}

TEST(JFont, CollectionFacesOpenTheirOwnFace)
{
    // Face 1 of the collection is the monospaced one: all its advances are equal.
    JTextMetrics mono;
    // Passing false keeps the first glyph's left bearing untrimmed, so the two advances are
    // compared on equal terms.
    JFontMetrics(JFont("WenQuanYi Micro Hei Mono", 16, JFont::Normal, 80)).GetTextMetrics("iW", mono, false);
    ASSERT_EQ(mono.mGlyphs.Size(), 2);
    EXPECT_EQ(mono.mGlyphs[0].mAdvance, mono.mGlyphs[1].mAdvance);
    JTextMetrics proportional;
    JFontMetrics(JFont("WenQuanYi Micro Hei", 16, JFont::Normal, 80))
        .GetTextMetrics("iW", proportional, false);
    ASSERT_EQ(proportional.mGlyphs.Size(), 2);
    // Here 'i' must advance less than 'W'; together with the equal advances above, this shows each
    // name opened a different face of the collection.
    EXPECT_LT(proportional.mGlyphs[0].mAdvance, proportional.mGlyphs[1].mAdvance);
}

TEST(JFont, FamilyNamesFollowTheLocale)
{
    // Fini first, so the registry is built again while LANG is zh_CN.UTF-8.
    JFontManager::Fini();
    setenv("LANG", "zh_CN.UTF-8", 1);
    const JFont font("Microsoft YaHei", 12, JFont::Normal, 80);
    const JString family = font.Family();
    // A null face leaves file empty, which then fails the comparison instead of dereferencing
    // null.
    const JString file = font.Face() ? font.Face()->mFile : JString();
    // Fini and PinFontLocale put the registry back under the pinned locale, so the font built for
    // the last check resolves with the usual names and must still open the same file.
    JFontManager::Fini();
    PinFontLocale();
    EXPECT_EQ(family, "文泉驿微米黑");
    EXPECT_EQ(file, JFont("Microsoft YaHei", 12, JFont::Normal, 80).Face()->mFile);
}

TEST(JFont, WeightChoosesTheBoldFace)
{
    // Asking for weight 200 must give a face of exactly that weight with style 0.
    const JFont bold("DejaVu Sans Mono", 12, JFont::Normal, 200);
    ASSERT_NE(bold.Face(), nullptr);
    EXPECT_EQ(bold.Face()->mWeight, 200);
    EXPECT_EQ(bold.Face()->mStyle, 0);
    // A name that no family has resolves the same way as the generic sans-serif.
    EXPECT_EQ(JFont("No Such Family At All", 12, JFont::Normal, 80).Family(),
              JFont("sans-serif", 12, JFont::Normal, 80).Family());
}

// The font that draws a character DejaVu Sans lacks is the first of
// fc-match's sorted list for the family that fc-list says has it.
TEST(JFont, MissingCharactersComeFromTheFallbackList)
{
    // -s asks for fontconfig's sorted list, and the format gives two lines per entry: file, then
    // index.
    std::istringstream sorted(Fontconfig({"fc-match", "-s", "-f", "%{file}\n%{index}\n", "DejaVu Sans"}));
    // Every face whose charset holds U+4E2D, in the same two-line format.
    const std::string having = Fontconfig({"fc-list", "-f", "%{file}\n%{index}\n", ":charset=4e2d"});
    std::string expected = "none";
    // Each pass reads one file/index pair; a file line without an index line ends the loop.
    for (std::string file, index; std::getline(sorted, file) && std::getline(sorted, index);) {
        // Both sides start with a newline, so a match begins at a line start: otherwise
        // "b.ttc\n1\n" would also match inside "/x/ab.ttc\n1\n".
        if (("\n" + having).find("\n" + file + "\n" + index + "\n") != std::string::npos) {
            expected = file + "\n" + index;
            break;
        }
    }
    const JFont dejaVu("DejaVu Sans", 24, JFont::Normal, 80);
    ASSERT_EQ(dejaVu.Family(), "DejaVu Sans");
    // The manager's fallback for U+4E2D from the base face must be the first sorted face that has
    // it.
    const JFontFace* fallback = JFontManager::FallbackFace(dejaVu.Face(), 0x4E2D);
    ASSERT_EQ(FaceName(fallback), expected);

    // Measured and drawn with that face's glyph, as FreeType renders it from
    // the file, where DejaVu alone would draw its missing-glyph box.
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // The fallback face is opened separately with FreeType at 24 pixels and rendered, to serve as
    // the reference for the metrics and the mask below.
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    ASSERT_EQ(FT_New_Face(library, fallback->mFile.Data(), fallback->mIndex, &face), 0);
    ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, 24), 0);
    ASSERT_EQ(FT_Load_Char(face, 0x4E2D, FT_LOAD_RENDER), 0);
    const FT_GlyphSlot glyph = face->glyph;

    JTextMetrics mixed, latin;
    JFontMetrics(dejaVu).GetTextMetrics("A\u4E2DB", mixed, false);
    JFontMetrics(dejaVu).GetTextMetrics("AB", latin, false);
    ASSERT_EQ(mixed.mGlyphs.Size(), 3);
    // FreeType advances are in 26.6 fixed point, and adding 32 before the shift rounds to the
    // nearest pixel: 1568 (24.5 px) becomes 1600 >> 6 = 25.
    const int advance = int((glyph->advance.x + 32) >> 6);
    EXPECT_EQ(mixed.mGlyphs[1].mAdvance, advance);
    EXPECT_EQ(mixed.mGlyphs[1].mLeft, glyph->bitmap_left);
    // The mixed line must be exactly the Latin line plus the fallback glyph's advance, so the
    // fallback leaves A and B as they measure alone.
    EXPECT_EQ(mixed.mWidth, latin.mWidth + advance);

    // One glyph: its ink starts at column 0, its origin on DejaVu's baseline.
    JTextMask mask;
    ASSERT_TRUE(mask.Layout(dejaVu, "\u4E2D"));
    mask.Render(0, mask.TextWidth());
    // bitmap_top is how far the glyph's top row lies above the baseline, and the mask's baseline
    // is at row Ascent(), so top is the mask row where the glyph bitmap starts; Ascent 22 and
    // bitmap_top 19 give row 3.
    const int top = mask.Ascent() - glyph->bitmap_top;
    int ink = 0;
    for (int y = 0; y < mask.Height(); ++y)
        for (int x = 0; x < mask.Width(); ++x) {
            const int row = y - top;
            // Pixels outside the glyph's rows or columns must be 0, and inside they must equal
            // FreeType's coverage byte, with pitch as the bytes per bitmap row.
            const bool inside = row >= 0 && row < int(glyph->bitmap.rows) && x < int(glyph->bitmap.width);
            const int expected = inside ? glyph->bitmap.buffer[row * glyph->bitmap.pitch + x] : 0;
            ASSERT_EQ(mask.Data()[y * mask.Stride() + x], expected) << x << "," << y;
            ink += expected != 0;
        }
    // Requiring more than 40 inked pixels rules out a pass where both the mask and FreeType's
    // bitmap are blank.
    EXPECT_GT(ink, 40);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

// One row of the face-choice table; name becomes the generated test's name suffix.
struct Choice
{
    const char* name;
    std::vector<std::pair<int, int>> faces; // style, weight in registration order
    // The style and weight handed to ChooseFace.
    int style;
    int weight;
    int chosen; // index into faces, -1 for none
};

class FaceChoice : public testing::TestWithParam<Choice>
{
};

TEST_P(FaceChoice, FollowsTheWeightAndStyleRules)
{
    const Choice& choice = GetParam();
    // The vector is sized before any Append, so the pointers the family keeps stay valid for the
    // whole test.
    std::vector<JFontFace> faces(choice.faces.size());
    JFontFamily family;
    for (size_t i = 0; i < faces.size(); ++i) {
        faces[i].mStyle = choice.faces[i].first;
        faces[i].mWeight = choice.faces[i].second;
        family.Append(&faces[i]);
    }
    JFontFace* chosen = family.ChooseFace(choice.style, choice.weight);
    // Pointers are compared, so among equally good faces the test checks which registered one
    // wins.
    EXPECT_EQ(chosen, choice.chosen < 0 ? nullptr : &faces[size_t(choice.chosen)]);
}

// Worked cases: at weight 80, face 50 is 30 away and face 200 is 120 away, so face 0 wins; at 125
// both are 75 away and the first registered wins in either order; with only style-1 faces, a
// style-0 request still gets the nearer weight 90; a style-1 face beats a style-2 one for a
// style-0 request; a face 255 away (335 against 80) is refused, while 254 away (334) is taken.
INSTANTIATE_TEST_SUITE_P(Rules, FaceChoice,
                         testing::Values(Choice{"NearestWeight", {{0, 50}, {0, 200}}, 0, 80, 0},
                                         Choice{"TieKeepsTheFirst", {{0, 50}, {0, 200}}, 0, 125, 0},
                                         Choice{"TieKeepsTheFirstReversed", {{0, 200}, {0, 50}}, 0, 125, 0},
                                         Choice{"OnlyItalicFaces", {{1, 200}, {1, 90}}, 0, 80, 1},
                                         Choice{"ItalicBeforeOblique", {{2, 80}, {1, 80}}, 0, 80, 1},
                                         Choice{"RequestedStyle", {{0, 80}, {2, 80}}, 2, 80, 1},
                                         Choice{"TooFarIsNeverChosen", {{0, 80}}, 0, 335, -1},
                                         Choice{"JustWithinReach", {{0, 80}}, 0, 334, 0},
                                         Choice{"EmptyFamily", {}, 0, 80, -1}),
                         [](const testing::TestParamInfo<Choice>& info) {
                             return std::string(info.param.name);
                         });

TEST(JFont, ExternalFontsLastUntilFini)
{
    // A file that holds no font adds nothing and returns an empty name.
    EXPECT_EQ(JFont::AddExternalFont("tests/viewkit/data/images/rgb8.png"), "");
    const std::string copy = MakeTestFolder("fonts") + "/Copy.ttf";
    // A copy at a new path registers as one more face of the installed family.
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", copy);
    const int installed = JFontManager::GetFamily("DejaVu Sans Mono")->Faces().Size();
    EXPECT_EQ(JFont::AddExternalFont(copy.c_str()), "DejaVu Sans Mono");
    EXPECT_EQ(JFontManager::GetFamily("DejaVu Sans Mono")->Faces().Size(), installed + 1);

    // Fini also drops the default font, which then compares equal to an empty JFont.
    JFont::SetDefaultFont(JFont("DejaVu Sans Mono", 12, JFont::Normal, 80));
    JFontManager::Fini();
    EXPECT_EQ(JFont::DefaultFont(), JFont());
    ASSERT_TRUE(JFontManager::Init());
    // After Init runs again, the external face is gone and only the installed faces are read back.
    EXPECT_EQ(JFontManager::GetFamily("DejaVu Sans Mono")->Faces().Size(), installed);
    const JList<JString> families = JFont::Families();
    EXPECT_GT(families.Size(), 0);
}

} // namespace

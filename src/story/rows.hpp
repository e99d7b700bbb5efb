#pragma once
// Every row the story prints, as code page 437 bytes, trailing spaces included.
// Ä = 0x8E, Ö = 0x99, Å = 0x8F, å = 0x86.
#include <string>

namespace kax::rows {

// A row of one glyph repeated, then spaces.
inline std::string run(char glyph, std::size_t count, std::size_t spaces = 0) {
    return std::string(count, glyph) + std::string(spaces, ' ');
}

// A row of the title box: the inner 71 columns between two double bars.
inline std::string boxed(const std::string& inner) { return "\xBA" + inner + "\xBA"; }

// Inner text set in the middle of the 71 inner columns.
inline std::string centred(const std::string& text) {
    constexpr std::size_t inner_width = 71;
    const std::size_t left = (inner_width - text.size()) / 2;
    return std::string(left, ' ') + text + std::string(inner_width - left - text.size(), ' ');
}

// The block letters: '#' is ink (0xDB), anything else a space.
inline std::string ink(const std::string& picture) {
    std::string out;
    for (const char c : picture) out += c == '#' ? '\xDB' : ' ';
    return out;
}

// One logo row: K in inner columns 21-33, Ä in 38-46, X in 53-65.
inline std::string logo(const char* k, const char* a, const char* x) {
    return boxed(std::string(20, ' ') + ink(k) + std::string(4, ' ') + ink(a) +
                 std::string(6, ' ') + ink(x) + std::string(6, ' '));
}

// Page 1: the title box between two shading bands.
inline const std::string shade_dark = run('\xB2', 73);
inline const std::string shade_medium = run('\xB1', 73, 1);
inline const std::string shade_light = run('\xB0', 73, 2);
inline const std::string frame_top = "\xC9" + run('\xCD', 71) + "\xBB";
inline const std::string credit_maker = boxed(centred("ETT SPEL FR\x8E" "N K\x8E" "XG\x8E" "NGETS SPELFABRIK")) + "  ";
inline const std::string frame_blank = boxed(std::string(71, ' '));
inline const std::string credit_author = boxed(centred("SKRIVET OCH RITAT AV K\x8E" "XG\x8E" "NGETS EGEN SKRIBENT"));
//                                          K               Ä            X
inline const std::string logo_1 = logo("###      ####", "##     ##", "####     ####");
inline const std::string logo_2 = logo("###    ####  ", "  #####  ", "  #### ####  ");
inline const std::string logo_3 = logo("#######      ", "###   ###", "    #####    ");
inline const std::string logo_4 = logo("#######      ", "#########", "    #####    ");
inline const std::string logo_5 = logo("###    ####  ", "###   ###", "  #### ####  ");
inline const std::string logo_6 = logo("###      ####", "###   ###", "####     ####");
inline const std::string tagline =
    boxed(std::string(21, ' ') + "det enda splatterspelet p\x86 marknaden" + std::string(14, ' '));
inline const std::string frame_bottom =
    "\xC8" + run('\xCD', 40) + "Tryck p\x86 space " + run('\xCD', 16) + "\xBC";
inline const std::string spacer = run(' ', 25);
inline const std::string empty;

// Page 2: the briefing and the weapon menu.
inline const std::string briefing =
    "DU \x8E" "R EN MARINERAD SOLDAT SOM SKA D\x99" "DA HELA ALLTIHOPA, LYCKA TILL...";
inline const std::string weapon_question = "VILKET VAPEN VILL DU UTRUSTA DIG MED?";
inline const std::string weapon_1 = " (1) BAZOOKA";
inline const std::string weapon_2 = " (2) BOMBER";
inline const std::string weapon_3 = " (3) MASKIN GEV\x8E" "R";
inline const std::string weapon_4 = " (4) ALLTIHOPA";

// Page 3: the problem menu.
inline const std::string problem_intro = "ALRIGHT..HJ\x8E" "LP NU KOMMER DET TIO STORA J\x8E" "VLA BIFFAR...";
inline const std::string problem_question = "OCH VAD T\x8E" "NKER DU G\x99" "RA \x8F" "T PROBLEMET?";
inline const std::string problem_1 = " (1) SPR\x8E" "NGA DOM I FLERA SILJONER DELAR";
inline const std::string problem_2 = " (2) D\x99" "DA\xEF" "ROM";  // 0xEF shows as the glyph ∩
inline const std::string problem_3 = " (3) SKRIKA FULA RAMSOR OCH DRICKA \x99" "L!!!";

// Page 4: the first question.
inline const std::string q1_lead_1 = "DOM DOG...FAKE BLODET SPRUTADE TIO MIL...";
inline const std::string q1_lead_2 = "SOM GR\x8E" "DDE P\x8F" " K\x99" "TTBULLEN S\x8F" " H\x8E" "LLER DU I DIG TRE \x99" "L...";
inline const std::string q1_question = "VA VILL DU HITTA P\x8F" "?";

// Page 5: the second question, with the first answer echoed.
inline const std::string q2_lead_1 = "MEN DU \x8E" "R F\x99" "R FULL F\x99" "R DET...OJ OJ GOSSE...DU SER I SYNER OCH M\x8F" "R PYTON..";
inline const std::string q2_lead_2 = "MEN DIN \x99" "NSKAN G\x8F" "R I FYLLUPPELSE...JAG MENAR UPPFYLLELSE...";
inline const std::string echo_prefix = "DU ";
inline const std::string q2_tease = "VAD T\x8E" "NKER DU HITTA P\x8F" " NU??";
inline const std::string q2_lead_3 = "J\x8E" "VLAAR I MIN L\x8F" "DA, NU HAR DU SKITIT I DET BL\x8F" " SK\x8F" "PET...";
inline const std::string q2_lead_4 = "...DET KOMMER TIO KILLAR MED BAZOOKAS...";
inline const std::string q2_question = "VAD G\x99" "R DU \x8F" "T SAKEN?";
inline const std::string q2_hint = "OM DU SKRIVER 1 S\x8F" " D\x99" "R DU...(MEN DU F\x8F" "R INGET EXTRA LIV)";

// Page 6: the third question.
inline const std::string q3_lead = "I STORT SETT VAD DU \x8E" "N GJORDE NU S\x8F" " DOG DOM...";
inline const std::string q3_question = "NU HAR DU LITE FRITID \x99" "VER OCH VAD T\x8E" "NKER DU G\x99" "RA D\x8F" "??";

// Page 7: the end.
inline const std::string end_text = "DU \x8E" "R J\x8E" "VLIGT SPR\x8E" "NGD...";
inline const std::string game_over = std::string(35, ' ') + "GAME OVER";

}  // namespace kax::rows

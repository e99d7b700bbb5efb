#pragma once
// Every row the story prints, as code page 437 bytes, trailing spaces included. The
// texts are written here in UTF-8 and stored in code page 437 (Ä 0x8E, Ö 0x99, Å 0x8F,
// å 0x86, ∩ 0xEF).
#include <string>

#include "text/cp437.hpp"

namespace kax::rows {

// A row of one glyph repeated, then spaces.
inline std::string run(char glyph, std::size_t count, std::size_t spaces = 0) {
    return std::string(count, glyph) + std::string(spaces, ' ');
}

// A row of the title box: the inner 71 columns between two double bars.
inline std::string boxed(const std::string& inner) {
    return "\xBA" + inner + "\xBA";
}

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
inline const std::string shade_dark = run('\xB2', 73);       // ▓
inline const std::string shade_medium = run('\xB1', 73, 1);  // ▒
inline const std::string shade_light = run('\xB0', 73, 2);   // ░
inline const std::string frame_top = utf8_to_cp437("╔") + run('\xCD', 71) + utf8_to_cp437("╗");
inline const std::string credit_maker =
    boxed(centred(utf8_to_cp437("ETT SPEL FRÅN KÄXGÄNGETS SPELFABRIK"))) + "  ";
inline const std::string frame_blank = boxed(std::string(71, ' '));
inline const std::string credit_author =
    boxed(centred(utf8_to_cp437("SKRIVET OCH RITAT AV KÄXGÄNGETS EGEN SKRIBENT")));
//                                          K               Ä            X
inline const std::string logo_1 = logo("###      ####", "##     ##", "####     ####");
inline const std::string logo_2 = logo("###    ####  ", "  #####  ", "  #### ####  ");
inline const std::string logo_3 = logo("#######      ", "###   ###", "    #####    ");
inline const std::string logo_4 = logo("#######      ", "#########", "    #####    ");
inline const std::string logo_5 = logo("###    ####  ", "###   ###", "  #### ####  ");
inline const std::string logo_6 = logo("###      ####", "###   ###", "####     ####");
inline const std::string tagline =
    boxed(std::string(21, ' ') + utf8_to_cp437("det enda splatterspelet på marknaden") +
          std::string(14, ' '));
inline const std::string frame_bottom = utf8_to_cp437("╚") + run('\xCD', 40) +
                                        utf8_to_cp437("Tryck på space ") + run('\xCD', 16) +
                                        utf8_to_cp437("╝");
inline const std::string spacer = run(' ', 25);
inline const std::string empty;

// Page 2: the briefing and the weapon menu.
inline const std::string briefing =
    utf8_to_cp437("DU ÄR EN MARINERAD SOLDAT SOM SKA DÖDA HELA ALLTIHOPA, LYCKA TILL...");
inline const std::string weapon_question = "VILKET VAPEN VILL DU UTRUSTA DIG MED?";
inline const std::string weapon_1 = " (1) BAZOOKA";
inline const std::string weapon_2 = " (2) BOMBER";
inline const std::string weapon_3 = utf8_to_cp437(" (3) MASKIN GEVÄR");
inline const std::string weapon_4 = " (4) ALLTIHOPA";

// Page 3: the problem menu.
inline const std::string problem_intro =
    utf8_to_cp437("ALRIGHT..HJÄLP NU KOMMER DET TIO STORA JÄVLA BIFFAR...");
inline const std::string problem_question = utf8_to_cp437("OCH VAD TÄNKER DU GÖRA ÅT PROBLEMET?");
inline const std::string problem_1 = utf8_to_cp437(" (1) SPRÄNGA DOM I FLERA SILJONER DELAR");
inline const std::string problem_2 = utf8_to_cp437(" (2) DÖDA∩ROM");  // ∩, not a space
inline const std::string problem_3 = utf8_to_cp437(" (3) SKRIKA FULA RAMSOR OCH DRICKA ÖL!!!");

// Page 4: the first question.
inline const std::string q1_lead_1 = "DOM DOG...FAKE BLODET SPRUTADE TIO MIL...";
inline const std::string q1_lead_2 =
    utf8_to_cp437("SOM GRÄDDE PÅ KÖTTBULLEN SÅ HÄLLER DU I DIG TRE ÖL...");
inline const std::string q1_question = utf8_to_cp437("VA VILL DU HITTA PÅ?");

// Page 5: the second question, with the first answer echoed.
inline const std::string q2_lead_1 =
    utf8_to_cp437("MEN DU ÄR FÖR FULL FÖR DET...OJ OJ GOSSE...DU SER I SYNER OCH MÅR PYTON..");
inline const std::string q2_lead_2 =
    utf8_to_cp437("MEN DIN ÖNSKAN GÅR I FYLLUPPELSE...JAG MENAR UPPFYLLELSE...");
inline const std::string echo_prefix = "DU ";
inline const std::string q2_tease = utf8_to_cp437("VAD TÄNKER DU HITTA PÅ NU??");
inline const std::string q2_lead_3 =
    utf8_to_cp437("JÄVLAAR I MIN LÅDA, NU HAR DU SKITIT I DET BLÅ SKÅPET...");
inline const std::string q2_lead_4 = "...DET KOMMER TIO KILLAR MED BAZOOKAS...";
inline const std::string q2_question = utf8_to_cp437("VAD GÖR DU ÅT SAKEN?");
inline const std::string q2_hint =
    utf8_to_cp437("OM DU SKRIVER 1 SÅ DÖR DU...(MEN DU FÅR INGET EXTRA LIV)");

// Page 6: the third question.
inline const std::string q3_lead = utf8_to_cp437("I STORT SETT VAD DU ÄN GJORDE NU SÅ DOG DOM...");
inline const std::string q3_question =
    utf8_to_cp437("NU HAR DU LITE FRITID ÖVER OCH VAD TÄNKER DU GÖRA DÅ??");

// Page 7: the end.
inline const std::string end_text = utf8_to_cp437("DU ÄR JÄVLIGT SPRÄNGD...");
inline const std::string game_over = std::string(35, ' ') + "GAME OVER";

}  // namespace kax::rows

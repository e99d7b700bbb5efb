#pragma once
// The story's pages as picture_text shows them, a row a line; trailing spaces do not show.
// Tests put a screen together from them and the rows that change with what was typed.
#include <initializer_list>
#include <string>
#include <vector>

#include "sim_fixture.hpp"

namespace kax::test::pages {

using Rows = std::vector<std::string>;

// A whole screen: the rows from the top, part after part; every row below them is blank.
inline std::string screen(std::initializer_list<Rows> parts) {
    std::string out;
    int rows = 0;
    for (const Rows& part : parts) {
        for (const std::string& row : part) {
            out += row + "\n";
            ++rows;
        }
    }
    for (; rows < screen_rows; ++rows) out += "\n";
    return out;
}

// Page 1, the title box between its bands; the spacer below shows nothing.
inline const Rows title = {
    "▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓",
    "▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒",
    "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
    "╔═══════════════════════════════════════════════════════════════════════╗",
    "║                  ETT SPEL FRÅN KÄXGÄNGETS SPELFABRIK                  ║",
    "║                                                                       ║",
    "║             SKRIVET OCH RITAT AV KÄXGÄNGETS EGEN SKRIBENT             ║",
    "║                                                                       ║",
    "║                                                                       ║",
    "║                    ███      ████    ██     ██      ████     ████      ║",
    "║                    ███    ████        █████          ████ ████        ║",
    "║                    ███████          ███   ███          █████          ║",
    "║                    ███████          █████████          █████          ║",
    "║                    ███    ████      ███   ███        ████ ████        ║",
    "║                    ███      ████    ███   ███      ████     ████      ║",
    "║                     det enda splatterspelet på marknaden              ║",
    "╚════════════════════════════════════════Tryck på space ════════════════╝",
    "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
    "▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒",
    "▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓",
};

// Page 2: the briefing, then the weapon menu below it on the same page.
inline const Rows briefing = {
    "▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓",
    "▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒",
    "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
    "DU ÄR EN MARINERAD SOLDAT SOM SKA DÖDA HELA ALLTIHOPA, LYCKA TILL...",
    "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
    "▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒",
    "▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓",
};

// From row 9, below the briefing and the spacer.
inline const Rows weapons = {
    "▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓",
    "▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒",
    "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
    "VILKET VAPEN VILL DU UTRUSTA DIG MED?",
    "",
    " (1) BAZOOKA",
    " (2) BOMBER",
    " (3) MASKIN GEVÄR",
    " (4) ALLTIHOPA",
    "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
    "▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒",
    "▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓",
};

// Page 3.
inline const Rows problems = {
    "▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓",
    "▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒",
    "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
    "",
    "ALRIGHT..HJÄLP NU KOMMER DET TIO STORA JÄVLA BIFFAR...",
    "OCH VAD TÄNKER DU GÖRA ÅT PROBLEMET?",
    "",
    " (1) SPRÄNGA DOM I FLERA SILJONER DELAR",
    " (2) DÖDA∩ROM",
    " (3) SKRIKA FULA RAMSOR OCH DRICKA ÖL!!!",
};

// Page 4, down to its question; the answer line follows.
inline const Rows question_1 = {
    "▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓",
    "▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒",
    "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
    "",
    "DOM DOG...FAKE BLODET SPRUTADE TIO MIL...",
    "",
    "SOM GRÄDDE PÅ KÖTTBULLEN SÅ HÄLLER DU I DIG TRE ÖL...",
    "",
    "VA VILL DU HITTA PÅ?",
};

// Page 5: the lead, then "DU " and the first answer, then the rest down to the hint.
inline const Rows question_2_lead = {
    "▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓",
    "▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒",
    "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
    "",
    "MEN DU ÄR FÖR FULL FÖR DET...OJ OJ GOSSE...DU SER I SYNER OCH MÅR PYTON..",
    "",
    "MEN DIN ÖNSKAN GÅR I FYLLUPPELSE...JAG MENAR UPPFYLLELSE...",
};

// Below the first answer.
inline const Rows question_2_rest = {
    "",
    "VAD TÄNKER DU HITTA PÅ NU??",
    "JÄVLAAR I MIN LÅDA, NU HAR DU SKITIT I DET BLÅ SKÅPET...",
    "...DET KOMMER TIO KILLAR MED BAZOOKAS...",
    "",
    "VAD GÖR DU ÅT SAKEN?",
    "",
    "OM DU SKRIVER 1 SÅ DÖR DU...(MEN DU FÅR INGET EXTRA LIV)",
};

// Page 6, down to its question.
inline const Rows question_3 = {
    "▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓",
    "▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒",
    "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
    "",
    "I STORT SETT VAD DU ÄN GJORDE NU SÅ DOG DOM...",
    "",
    "NU HAR DU LITE FRITID ÖVER OCH VAD TÄNKER DU GÖRA DÅ??",
};

// Page 7, the end.
inline const Rows ending = {
    "▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓",
    "▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒",
    "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
    "",
    "DU ÄR JÄVLIGT SPRÄNGD...",
    "                                   GAME OVER",
};

}  // namespace kax::test::pages

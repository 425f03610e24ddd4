#pragma once

#include <array>
#include <string>

namespace evo {

// Rows 1 to 26 of "mascon.txt" (index 0 is row 1): the codes the master controller sends.
struct MasconTable {
    std::array<std::string, 26> rows{};
    int count = 0; // rows read so far
};

// Texts of "string.txt", as Shift-JIS bytes.
struct ScreenStrings {
    std::string ForwardText;
    std::string NeutralText;
    std::string ReverseText;
    std::string StopText;
    std::string PassText;
    std::string Stop2Text;
    std::string NeutText;
    std::string Neut2Text;
    std::string ApplyText;
    std::string HoldText;
    std::string Hold2Text;
    std::string EBText;
};

} // namespace evo

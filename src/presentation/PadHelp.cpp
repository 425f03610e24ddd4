#include "presentation/PadHelp.h"

namespace evo {

// The layouts of the built-in mappings (controls/GamePad.cpp), in the memo's narrow column,
// after an empty line.
std::vector<std::string> gamePadHelpLines() {
    return {
        "",
        "【ゲームコントローラ】",
        " 十字↓ 左スティック↓",
        "   力行側へ(押し続け連続)",
        " 十字↑ 左スティック↑",
        "   ブレーキ側へ(非常まで)",
        " LT 非常  RT 中立",
        " A ATS確認  B 警笛",
        " X ATS復帰  Y ドア",
        " Start/Back 逆転機 前/後",
        " LB 信号喚呼  RB 警笛2",
        "",
        "【ワンハンドル】",
        " ハンドル  各ノッチ",
        " A 警笛  B ATS確認",
        " X ドア  Y ATS復帰",
        " +/- 逆転機 前/後",
        " 十字↑ 信号喚呼",
        " 抜けると非常ブレーキ",
    };
}

} // namespace evo

#include "resources/StringTable.h"

#include "resources/CommandIds.h"
#include "resources/Utf8Text.h"

#include <unordered_map>

namespace ruvo {

namespace {

const std::unordered_map<int, const char8_t*>& Captions() {
    static const std::unordered_map<int, const char8_t*> table = {
        {ID_FILE_NEW, u8"新規作成(&N)\tCtrl+N"},
        {ID_FILE_OPEN, u8"開く(&O)...\tCtrl+O"},
        {ID_FILE_SAVE, u8"上書き保存(&S)\tCtrl+S"},
        {ID_FILE_SAVE_AS, u8"名前を付けて保存(&A)..."},
        {ID_FILE_PRINT, u8"印刷(&P)...\tCtrl+P"},
        {ID_FILE_PRINT_PREVIEW, u8"印刷ﾌﾟﾚﾋﾞｭｰ(&V)"},
        {ID_FILE_PRINT_SETUP, u8"ﾌﾟﾘﾝﾀの設定(&R)..."},
        {ID_FILE_SEND_MAIL, u8"送信(&D)..."},
        {ID_FILE_MRU_FILE1, u8"最近使ったﾌｧｲﾙ"},
        {ID_APP_EXIT, u8"ｱﾌﾟﾘｹｰｼｮﾝの終了(&X)"},
        {ID_EDIT_UNDO, u8"元に戻す(&U)\tCtrl+Z"},
        {ID_EDIT_CUT, u8"切り取り(&T)\tCtrl+X"},
        {ID_EDIT_COPY, u8"ｺﾋﾟｰ(&C)\tCtrl+C"},
        {ID_EDIT_PASTE, u8"貼り付け(&P)\tCtrl+V"},
        {ID_EDIT_FIND, u8"検索(&F)...\tCtrl+F"},
        {ID_EDIT_REPEAT, u8"次を検索(&N)\tF3"},
        {ID_VIEW_TOOLBAR, u8"ﾂｰﾙ ﾊﾞｰ(&T)"},
        {ID_VIEW_STATUS_BAR, u8"ｽﾃｰﾀｽ ﾊﾞｰ(&S)"},
        {ID_VIEW_COMPARAM_BAR, u8"通信ﾊﾟﾗﾒｰﾀ ﾊﾞｰ(&P)"},
        {ID_VIEW_SIGNAL_BAR, u8"ﾓﾃﾞﾑｽﾃｰﾀｽ ﾊﾞｰ(&G)"},
        {ID_VIEW_COMMMODE_BAR, u8"通信ﾓｰﾄﾞﾊﾟﾗﾒｰﾀ(&C)"},
        {ID_HEX_DISP, u8"HEX表示"},
        {ID_SEND_DLG, u8"送信指示ﾀﾞｲｱﾛｸﾞ"},
        {ID_CTRL_DLG, u8"制御ｺｰﾄﾞ設定ﾀﾞｲｱﾛｸﾞ"},
        {ID_COMM_PARAM, u8"通信ﾊﾟﾗﾒｰﾀ"},
        {ID_COMM_TEST, u8"通信テスト"},
        {ID_FILE_TRANSFER, u8"ファイル転送"},
        {ID_LINE_MONITOR, u8"ラインモニタモード"},
        {ID_CAPTURE_START, u8"ｷｬﾌﾟﾁｬ開始..."},
        {ID_CAPTURE_STOP, u8"ｷｬﾌﾟﾁｬ停止"},
        {ID_APP_ABOUT, u8"Ruvo のﾊﾞｰｼﾞｮﾝ情報(&A)..."},
        {ID_SCREEN_SPLIT, u8"次回ｳｨﾝﾄﾞｳ分割"},
    };
    return table;
}

const std::unordered_map<int, const char8_t*>& Strings() {
    static const std::unordered_map<int, const char8_t*> table = {
        {IDS_APP_TITLE, u8"Ruvo"},
        {IDS_IDLE_MESSAGE, u8"ﾚﾃﾞｨ"},
        {ID_INDICATOR_KANA, u8"ｶﾅ"},
        {ID_INDICATOR_CAPS, u8"CAP"},
        {ID_INDICATOR_NUM, u8"NUM"},
        {ID_INDICATOR_SCRL, u8"SCRL"},
        // Commands of the framework's own kind.
        {ID_FILE_NEW, u8"新しいﾌｧｲﾙを作成します\n新規作成"},
        {ID_FILE_OPEN, u8"既存のﾌｧｲﾙを開きます\n開く"},
        {ID_FILE_SAVE, u8"ｱｸﾃｨﾌﾞなｳｨﾝﾄﾞｳの内容を上書き保存します\n上書き保存"},
        {ID_FILE_SAVE_AS, u8"ｱｸﾃｨﾌﾞなｳｨﾝﾄﾞｳの内容に名前を付けて保存します\n名前を付けて保存"},
        {ID_FILE_PRINT_SETUP, u8"ﾌﾟﾘﾝﾀと印刷ｵﾌﾟｼｮﾝを設定します\nﾌﾟﾘﾝﾀの設定"},
        {ID_FILE_PRINT, u8"ｱｸﾃｨﾌﾞなｳｨﾝﾄﾞｳの内容を印刷します\n印刷"},
        {ID_FILE_PRINT_PREVIEW, u8"印刷ｲﾒｰｼﾞを表示します\n印刷ﾌﾟﾚﾋﾞｭｰ"},
        {ID_FILE_SEND_MAIL, u8"ｱｸﾃｨﾌﾞなｳｨﾝﾄﾞｳの内容をﾒｰﾙに添付して送信します\n送信"},
        {ID_FILE_MRU_FILE1, u8"このﾌｧｲﾙを開きます"},
        {ID_FILE_MRU_FILE1 + 1, u8"このﾌｧｲﾙを開きます"},
        {ID_FILE_MRU_FILE1 + 2, u8"このﾌｧｲﾙを開きます"},
        {ID_FILE_MRU_FILE1 + 3, u8"このﾌｧｲﾙを開きます"},
        {ID_APP_EXIT, u8"ｱﾌﾟﾘｹｰｼｮﾝを終了します\n終了"},
        {ID_EDIT_UNDO, u8"直前の操作を元に戻します\n元に戻す"},
        {ID_EDIT_CUT, u8"選択範囲を切り取ってｸﾘｯﾌﾟﾎﾞｰﾄﾞに移します\n切り取り"},
        {ID_EDIT_COPY, u8"選択範囲をｸﾘｯﾌﾟﾎﾞｰﾄﾞにｺﾋﾟｰします\nｺﾋﾟｰ"},
        {ID_EDIT_PASTE, u8"ｸﾘｯﾌﾟﾎﾞｰﾄﾞの内容を貼り付けます\n貼り付け"},
        {ID_APP_ABOUT, u8"ﾊﾞｰｼﾞｮﾝ情報を表示します\nﾊﾞｰｼﾞｮﾝ情報"},
        {ID_NEXT_PANE, u8"次のｳｨﾝﾄﾞｳ ﾍﾟｲﾝに切り替えます\n次のﾍﾟｲﾝ"},
        {ID_PREV_PANE, u8"前のｳｨﾝﾄﾞｳ ﾍﾟｲﾝに切り替えます\n前のﾍﾟｲﾝ"},
        {ID_HEX_DISP, u8"選択した受信ﾃﾞｰﾀを16進で表示します\nHEX表示"},
        {ID_COMM_PARAM, u8"ﾒｲﾝﾎﾟｰﾄの通信ﾊﾟﾗﾒｰﾀを設定します\n通信ﾊﾟﾗﾒｰﾀ"},
        // The system's own prompts.
        {ID_VIEW_STATUS_BAR, u8"ｽﾃｰﾀｽ ﾊﾞｰの 表示/非表示"},
        {ID_DISP_HEX, u8"表示ﾓｰﾄﾞ： ﾍｷｻ(16進変換)\n表示ﾓｰﾄﾞ： ﾍｷｻ(16進)変換"},
        {ID_DISP_CHAR, u8"表示ﾓｰﾄﾞ： ｷｬﾗｸﾀ変換 (制御文字、図形文字、HEX)\n表示ﾓｰﾄﾞ： ｷｬﾗｸﾀ変換 "
                       u8"(制御文字･･･)"},
        {ID_DISP_TEXT, u8"表示ﾓｰﾄﾞ： ﾃｷｽﾄ変換 (0x00 は ･ に変換)\n表示ﾓｰﾄﾞ： ﾃｷｽﾄ変換"},
        {ID_DISP_TEXT2, u8"表示ﾓｰﾄﾞ： ﾃｷｽﾄ変換２(0x00 → ･ , 対応ｷｬﾗｸﾀがないｺｰﾄﾞ → * )\n"
                        u8"表示ﾓｰﾄﾞ： ﾃｷｽﾄ変換２"},
        {ID_MAIN_CLEAR, u8"ﾒｲﾝｳｨﾝﾄﾞｳ ｸﾘｱ\nﾒｲﾝｳｨﾝﾄﾞｳ ｸﾘｱ"},
        {ID_SUB_CLEAR, u8"ｻﾌﾞｳｨﾝﾄﾞｳ　ｸﾘｱ\nｻﾌﾞｳｨﾝﾄﾞｳ　ｸﾘｱ"},
        {ID_VIEW_TOOLBAR, u8"ﾂｰﾙ ﾊﾞｰの 表示/非表示"},
        {ID_VIEW_COMPARAM_BAR, u8"通信ﾊﾟﾗﾒｰﾀ ﾊﾞｰの 表示/非表示"},
        {ID_VIEW_COMMMODE_BAR, u8"通信 ﾊﾞｰの 表示/非表示"},
        {ID_VIEW_SIGNAL_BAR, u8"ﾓﾃﾞﾑｽﾃｰﾀｽ ﾊﾞｰの 表示/非表示 （非表示時 ｽﾚｯﾄﾞを停止します）"},
        {ID_SCREEN_SPLIT, u8"ｳｨﾝﾄﾞｳ分割方向を切り替えます（次回立上げ時に変更になります)\n"
                          u8"ｳｨﾝﾄﾞｳ分割方向変更"},
        {ID_CTRL_DLG, u8"制御ｺｰﾄﾞ設定ﾀﾞｲｱﾛｸﾞを開く \n制御ｺｰﾄﾞ設定ﾀﾞｲｱﾛｸﾞを開く"},
        {ID_SEND_DLG, u8"送信指示ﾀﾞｲｱﾛｸﾞを開く\n送信指示ﾀﾞｲｱﾛｸﾞを開く"},
        {ID_FILE_TRANSFER, u8"ファイル転送 ダイアログを開く\nファイル転送 ダイアログを開く"},
        {ID_COMM_TEST, u8"通信テスト ダイアログを開く\n通信テスト ダイアログを開く"},
        {ID_LINE_MONITOR, u8"ﾗｲﾝﾓﾆﾀﾓｰﾄﾞに切り替え\nﾗｲﾝﾓﾆﾀﾓｰﾄﾞに切り替え"},
        {ID_DISP_STOP, u8"ﾗｲﾝﾓﾆﾀ時、受信ﾃﾞｰﾀ表示停止（送受信は継続します）\n"
                       u8"ﾗｲﾝﾓﾆﾀ時、受信ﾃﾞｰﾀ表示停止"},
        {ID_EDIT_FIND, u8"ｱｸﾃｨﾌﾞなﾍﾟｲﾝの中を検索します\n検索"},
        {ID_EDIT_REPEAT, u8"直前の検索を繰り返します\n次を検索"},
        {ID_CAPTURE_START, u8"通信の記録をﾌｧｲﾙに書き始めます (pcap とﾛｸﾞ)\nｷｬﾌﾟﾁｬ開始"},
        {ID_CAPTURE_STOP, u8"通信の記録を終えてﾌｧｲﾙを閉じます\nｷｬﾌﾟﾁｬ停止"},
        {IDC_MAIN_PORT, u8"ﾒｲﾝﾎﾟｰﾄ選択\nﾒｲﾝﾎﾟｰﾄ選択"},
        {IDC_PARAM_STATUS, u8"ﾀﾞﾌﾞﾙｸﾘｯｸで通信ﾊﾟﾗﾒｰﾀｰ設定ﾀﾞｲｱﾛｸﾞを開きます\n"
                           u8"ﾀﾞﾌﾞﾙｸﾘｯｸで通信ﾊﾟﾗﾒｰﾀｰ設定"},
        {IDC_MAINWIN_STATIC, u8"ｻﾌﾞｳｨﾝﾄﾞｳの内容を一時的にﾒｲﾝｳｨﾝﾄﾞｳに移します\n"
                             u8"ｳｨﾝﾄﾞｳ表示 ｻﾌﾞ→ﾒｲﾝ"},
        {IDC_LAMP_CTS, u8"CTS (Clear to Send) ｽﾃｰﾀｽ"},
        {IDC_LAMP_DSR, u8"DSR (Data Set Ready) ｽﾃｰﾀｽ"},
        {IDC_LAMP_RNG, u8"RING (Ring Indicator) ｽﾃｰﾀｽ"},
        {IDC_LAMP_RSD, u8"RLSD (Receive Line Signal Detect) ｽﾃｰﾀｽ"},
        {IDC_LAMP_RTS, u8"RTS (Request to Send) ｽﾃｰﾀｽ　(ｸﾘｯｸでON/OFF切り替え)"},
        {IDC_LAMP_DTR, u8"DTR (Data Terminal Read) ｽﾃｰﾀｽ　(ｸﾘｯｸでON/OFF切り替え)"},
    };
    return table;
}

// The tables hold pointers to string literals, which live as long as the program, so nothing here
// is owned or freed.
QString Lookup(const std::unordered_map<int, const char8_t*>& table, int id) {
    // find leaves the table as it is; operator[] would add a null pointer for an unknown id and
    // does not compile on a const map.
    auto it = table.find(id);
    return it == table.end() ? QString() : U(it->second);
}

} // namespace

// For ID_FILE_NEW this gives the caption with "(&N)" and "Ctrl+N", where LoadResString gives the
// prompt and tool tip for the same id.
QString MenuCaption(int id) {
    return Lookup(Captions(), id);
}

// The text comes back whole, with any '\n' still in it; separating prompt and tool tip is left to
// the caller.
QString LoadResString(int id) {
    return Lookup(Strings(), id);
}

} // namespace ruvo

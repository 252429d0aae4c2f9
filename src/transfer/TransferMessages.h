#pragma once
// The operator's messages of the file transfer, UTF-8 in the source (shown
// through AppMessageBox in CP932). The first group is the protocol's fixed
// texts; the second the refusals of this implementation's safety rules.

namespace ruvo::transfer_text {

// Sender.
inline constexpr char8_t kEnqError[] = u8"ENQ -> ACK  エラー  !!";
inline constexpr char8_t kHeaderError[] = u8"Come Header -> ACK  エラー  !!";
inline constexpr char8_t kSendOpenError[] = u8"送信ファイルオープンエラー　!! ";
inline constexpr char8_t kSendError[] = u8"データ送信 エラー";
inline constexpr char8_t kSendDone[] = u8"データ送信  完了";
// Receiver.
inline constexpr char8_t kHeaderSumNg[] = u8"Header Check Sum  NG !!";
inline constexpr char8_t kRecvOpenError[] = u8"受信ファイルオープンエラー　！！　";
inline constexpr char8_t kDataSumNg[] = u8"Data Check Sum  NG !!";
inline constexpr char8_t kRecvWriteError[] = u8"受信ファイルライトエラー !!";
inline constexpr char8_t kRecvDone[] = u8"データ受信  完了";
// Dialog.
inline constexpr char8_t kNoSendFile[] = u8"ファイルが選択されていません　!!";
inline constexpr char8_t kNoRecvFolder[] = u8"フォルダーが選択されていません　!!";

// Refusals and failures the protocol leaves to the implementation.
inline constexpr char8_t kLineGone[] = u8"回線が切断されました　!!";
// The peer fell silent in the middle of a transfer (TransferLine::PeerLimit).
inline constexpr char8_t kEnqTimeout[] = u8"ENQ -> ACK  タイムアウト  !!";
inline constexpr char8_t kHeaderTimeout[] = u8"Come Header -> ACK  タイムアウト  !!";
inline constexpr char8_t kSendTimeout[] = u8"データ送信 タイムアウト";
inline constexpr char8_t kSendReadError[] = u8"送信ファイルリードエラー　!!";
inline constexpr char8_t kHeaderFormatNg[] = u8"Header Format NG !!";
// A header or data frame that did not arrive whole, or did not come at all
// (a sender silent after its ENQ, or between frames).
inline constexpr char8_t kHeaderShort[] = u8"Header 受信タイムアウト !!";
inline constexpr char8_t kDataShort[] = u8"データ受信タイムアウト !!";
inline constexpr char8_t kBadFileName[] = u8"受信ファイル名が不正です　!!";
inline constexpr char8_t kNoHeader[] = u8"Header 未受信のデータです　!!";
inline constexpr char8_t kDataFrameNg[] = u8"データフレームエラー !!";
inline constexpr char8_t kRecvLengthNg[] = u8"受信ファイル長エラー !!";
inline constexpr char8_t kRemoveError[] = u8"既存ファイル削除エラー !!";
inline constexpr char8_t kRenameError[] = u8"受信ファイル名変更エラー !!";
inline constexpr char8_t kStatusError[] = u8"受信ファイル属性設定エラー !!";
inline constexpr char8_t kFileTooLarge[] = u8"4GB 以上のファイルは送信できません　!!";
inline constexpr char8_t kNameNotCp932[] = u8"ファイル名を CP932 で送れません　!!";
inline constexpr char8_t kNameTooLong[] = u8"ファイル名が長すぎます　!!";
inline constexpr char8_t kFileOpenFailed[] = u8"ファイルを開けません: ";

} // namespace ruvo::transfer_text

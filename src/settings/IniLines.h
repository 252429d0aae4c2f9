#pragma once
// A settings file as the lines it is made of, each kept as the bytes the file
// has, so that a line nobody changes is written back exactly as it was (NUL
// bytes, odd blanks, broken lines and all).
//
// The file's form is taken from its byte-order mark: none means CP932 bytes
// (what the program writes), EF BB BF UTF-8, FF FE / FE FF UTF-16 little or big
// endian (what many Windows editors write). Every line also carries its text
// in CP932 for reading; a line that is changed or added is encoded back in
// the file's own form, so a UTF-16 file stays UTF-16.
//
// A UTF-16 file whose length is odd is read up to its last whole character;
// the stray byte after it is kept as it was, as the file's last byte (tail),
// and lines added go before it, so they stay whole characters that read back.

#include <string>
#include <string_view>
#include <vector>

namespace ruvo {

enum class IniEncoding { Cp932, Utf8, Utf16Le, Utf16Be };

struct IniLine {
    std::string raw;  // the line's bytes in the file, without its end of line
    std::string eol;  // the end of line's bytes ("" for a last line without one)
    std::string text; // the line as CP932 text
};

struct IniLines {
    IniEncoding encoding = IniEncoding::Cp932;
    std::string bom; // the byte-order mark as the file has it
    std::vector<IniLine> lines;
    std::string tail;           // bytes after the last whole character, written last
    std::string newline = "\n"; // CP932 end of line for added lines: the file's first

    static IniLines Split(std::string_view bytes);
    std::string Join() const;
    // A line with this CP932 text in the file's form, ended by newline.
    IniLine Make(std::string_view text) const;
    // Gives the text to an existing line, keeping its end of line.
    void Change(IniLine& line, std::string_view text) const;
    // Ends a line that has no end of line (the file's last) with newline.
    void Terminate(IniLine& line) const;

private:
    std::string Encode(std::string_view text) const;
    std::string Decode(std::string_view raw) const;
};

} // namespace ruvo

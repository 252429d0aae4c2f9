/*
 * Holds the complete default settings text as a single constant, so one comparison covers
 * sections, key order, values and line ends together.
 */
#pragma once
// The settings file as the program writes it from scratch: the fourteen keys
// in their order with their defaults.

namespace ruvo::test {

// The literals join into one string with a blank line between the two sections and none at the
// end. The two spaces in "Ctrl Direct Send  Flag" are part of the key. As this is an array, sizeof
// also counts the terminating zero.
inline constexpr char kDefaultSettingsFile[] = "[Com Settings]\n"
                                               "MainPort=1\n"
                                               "SubPort=2\n"
                                               "BaudRate=9600\n"
                                               "Parity=0\n"
                                               "ByteSize=8\n"
                                               "StopBits=0\n"
                                               "\n"
                                               "[Main Settings]\n"
                                               "Screen=0\n"
                                               "DispMode=2\n"
                                               "CrLf Add Flag=0\n"
                                               "Ctrl Code Flag=1\n"
                                               "Cr Send Flag=0\n"
                                               "Send Dlg Disp Flag=0\n"
                                               "Ctrl Dlg Disp Flag=0\n"
                                               "Ctrl Direct Send  Flag=0\n";

} // namespace ruvo::test

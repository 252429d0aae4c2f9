#pragma once
// The line settings a command may give for its ports, over those of
// Ruvo.ini: --baud, --data, --parity, --stop and --flow. Only the options
// given change the stored DCB; the others keep what the file says.

#include "base/WinTypes.h"
#include "cli/CliForward.h"
#include "port/CommRecords.h"

namespace ruvo {

class LineOptions {
public:
    void AddTo(CLI::App& command);
    void ApplyTo(DCB& dcb) const;

private:
    DWORD m_baud = 9600;
    int m_data = 8;
    int m_parity = NOPARITY;
    int m_stop = ONESTOPBIT;
    int m_flow = 0;
    CLI::Option* m_baudOption = nullptr;
    CLI::Option* m_dataOption = nullptr;
    CLI::Option* m_parityOption = nullptr;
    CLI::Option* m_stopOption = nullptr;
    CLI::Option* m_flowOption = nullptr;
};

} // namespace ruvo

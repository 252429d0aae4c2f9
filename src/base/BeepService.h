#pragma once
// The one way the program makes a tone: Beep(freq, ms).
//
// The core only asks for a tone; the running program installs a service that
// plays it (a generated sine tone on the desktop's sound system, or the system
// bell), and tests install a recorder (tests/BeepRecorder.h). A service plays
// the tone without making the caller wait for it, so a beep never freezes the
// window that asked for it.
//
// With no service installed Beep does nothing. Beep never fails: a tone that
// cannot be played is simply not heard.

namespace ruvo {

class BeepService {
public:
    virtual ~BeepService() = default;
    virtual void Beep(unsigned freq, unsigned ms) = 0;
};

// Installs the service used from now on (nullptr: none). Not owned. Install it
// before any worker thread starts; it is read atomically.
void SetBeepService(BeepService* service);
BeepService* GetBeepService();

// Plays a tone of freq hertz for ms milliseconds through the installed service.
void Beep(unsigned freq, unsigned ms);

} // namespace ruvo

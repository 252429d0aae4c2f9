#pragma once
// The receiver's files: the final file of the receive folder and the file
// being received, which has no name of its own until it is whole. Every
// operation goes through a descriptor of the folder with a plain name (the
// caller has checked it with IsSafeReceivedName), so nothing outside the
// folder is ever reached, and no symbolic link is followed.
//
// Begin creates the file being received: unnamed (O_TMPFILE) where the file
// system offers it, else under a short random name (".ruvo-" and eight
// characters, created with O_EXCL | O_NOFOLLOW), so a long final name never
// makes a temporary name too long and nothing planted in the folder is ever
// written through. An earlier file of the final name stays as it is.
//
// Finish gives the file the header's status, makes sure it is on the disk,
// gives it a random name (an unnamed one is linked in) and moves that over the
// final name, which replaces an earlier file in one step. Before the move the
// entry is checked against the open file (device and inode), so an entry that
// someone swapped meanwhile is never moved to the final name.
//
// Every other end (a failed Begin or Finish, Discard, destruction) removes
// the file being received, so a transfer that does not finish leaves the
// folder as it found it and frees the disk space it took.

#include "base/WinTypes.h"

#include <cstddef>
#include <string>
#include <sys/types.h>

namespace ruvo {

class CFileStatus;

class ReceiveFolder {
public:
    // Unnamed: O_TMPFILE where the file system and /proc allow linking it
    // later, else Named. Named: always the random name (the fallback on its
    // own, for file systems without O_TMPFILE).
    enum class TempKind { Unnamed, Named };
    enum class BeginResult { Ok, RemoveFailed, CreateFailed };
    enum class FinishResult { Ok, StatusFailed, WriteFailed, RenameFailed };

    explicit ReceiveFolder(TempKind kind = TempKind::Unnamed) : m_kind(kind) {}
    ~ReceiveFolder();
    ReceiveFolder(const ReceiveFolder&) = delete;
    ReceiveFolder& operator=(const ReceiveFolder&) = delete;

    // True when the name and the final path (folder "/" name) each fit a
    // 1024-byte buffer with its terminator.
    static bool FitsBuffers(const std::string& folder, const std::string& name);

    // CreateFailed: the folder cannot be opened, the file cannot be created
    // there, or the name is longer than the file system takes. RemoveFailed:
    // a folder stands at the final name, so no file can replace it.
    BeginResult Begin(const std::string& folder, const std::string& name);
    bool HasTemp() const { return m_tempFd >= 0; }
    // True while the file being received has an entry in the folder.
    bool TempIsNamed() const { return !m_tempName.empty(); }
    bool WriteTemp(const BYTE* p, std::size_t n);
    FinishResult Finish(const CFileStatus& status);
    // Closes and removes the file being received (an entry that is no longer
    // it is left alone).
    void Discard();

private:
    enum class Created { Ok, Unsupported, Failed };

    Created CreateUnnamed();
    Created CreateNamed();
    bool LinkUnnamed();
    bool EntryIsTemp(const std::string& name) const;
    void CloseFolder();

    const TempKind m_kind;
    int m_dirFd = -1;
    int m_tempFd = -1;
    dev_t m_tempDev = 0;
    ino_t m_tempIno = 0;
    std::string m_finalName;
    std::string m_tempName; // empty while the file has no entry
};

} // namespace ruvo

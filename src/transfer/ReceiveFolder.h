#pragma once
// The receiver's files: one entry of the receive folder for the final file
// and one, "<name>tmp", for the file being received. Every operation goes
// through a descriptor of the folder with a plain name (the caller has
// checked it with IsSafeReceivedName), so nothing outside the folder is ever
// reached, and no symbolic link is followed.
//
// Begin removes an earlier file of the final name (RemoveExistingFile),
// removes whatever entry holds the temporary name and creates the temporary
// file anew (O_EXCL, O_NOFOLLOW; a hard or symbolic link of that name is thus
// replaced, never written through). Finish gives the temporary file the
// header's status, closes it and moves it to the final name; on any failure
// the temporary file keeps its temporary name.

#include "base/WinTypes.h"

#include <cstddef>
#include <string>

namespace ruvo {

class CFileStatus;

class ReceiveFolder {
public:
    enum class BeginResult { Ok, RemoveFailed, CreateFailed };
    enum class FinishResult { Ok, StatusFailed, WriteFailed, RenameFailed };

    ReceiveFolder() = default;
    ~ReceiveFolder();
    ReceiveFolder(const ReceiveFolder&) = delete;
    ReceiveFolder& operator=(const ReceiveFolder&) = delete;

    // True when the name, the final path (folder "/" name) and the temporary
    // path each fit a 1024-byte buffer with its terminator.
    static bool FitsBuffers(const std::string& folder, const std::string& name);
    // Deletes the entry name of the folder dirFd, if there is one. False when
    // it exists and cannot be deleted (a folder of that name included).
    static bool RemoveExistingFile(int dirFd, const std::string& name);

    BeginResult Begin(const std::string& folder, const std::string& name);
    bool HasTemp() const { return m_tempFd >= 0; }
    bool WriteTemp(const BYTE* p, std::size_t n);
    FinishResult Finish(const CFileStatus& status);
    // Closes the temporary file, which keeps its temporary name.
    void CloseTemp();

private:
    void CloseFolder();

    int m_dirFd = -1;
    int m_tempFd = -1;
    std::string m_finalName;
    std::string m_tempName;
};

} // namespace ruvo

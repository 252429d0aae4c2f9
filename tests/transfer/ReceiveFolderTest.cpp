// The receiver's files on a real folder, both with an unnamed file being
// received and with the random-name fallback of file systems that have none:
// what the folder shows meanwhile, how each end leaves it, and that an entry
// swapped in before the move never becomes the final file.

#include "TestFiles.h"

#include "transfer/FileStatus.h"
#include "transfer/ReceiveFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace ruvo {
namespace {

using namespace ruvo::test;
using Kind = ReceiveFolder::TempKind;

const std::string kEarlier = "older";

class ReceiveFolderKinds : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override {
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
        ASSERT_TRUE(WriteFile(folder + "/f.bin", kEarlier));
    }
    // The entries beside the earlier file: the file being received, if named.
    std::set<std::string> Others() const {
        std::set<std::string> names = Entries(folder);
        names.erase("f.bin");
        return names;
    }
    bool Begin(ReceiveFolder& files, const std::string& name = "f.bin") {
        return files.Begin(folder, name) == ReceiveFolder::BeginResult::Ok;
    }

    ScratchDir root;
    std::string folder = root / "recv";
    const std::string content = PatternBytes(5000, 2);
    CFileStatus status;
};

TEST_P(ReceiveFolderKinds, TheEarlierFileStaysUntilTheNewOneIsWhole) {
    ReceiveFolder files(GetParam());
    ASSERT_TRUE(Begin(files));
    ASSERT_TRUE(files.WriteTemp(reinterpret_cast<const BYTE*>(content.data()), content.size()));
    EXPECT_EQ(ReadFile(folder + "/f.bin"), kEarlier);
    const std::set<std::string> others = Others();
    if (files.TempIsNamed()) {
        // A short random name, whatever the final name's length.
        ASSERT_EQ(others.size(), 1u);
        EXPECT_EQ(others.begin()->size(), 14u);
        EXPECT_EQ(others.begin()->rfind(".ruvo-", 0), 0u);
    } else {
        EXPECT_TRUE(others.empty());
    }
    if (GetParam() == Kind::Named) {
        EXPECT_TRUE(files.TempIsNamed());
    }
    EXPECT_EQ(files.Finish(status), ReceiveFolder::FinishResult::Ok);
    EXPECT_TRUE(ReadFile(folder + "/f.bin") == content);
    EXPECT_EQ(Entries(folder), std::set<std::string>{"f.bin"});
}

TEST_P(ReceiveFolderKinds, EveryOtherEndLeavesTheFolderAsItWas) {
    const struct {
        const char* label;
        std::size_t limit; // file size limit while writing (0: none)
        bool destroy;      // end by destruction instead of Discard
    } ends[] = {
        {"discarded", 0, false},
        {"destroyed", 0, true},
        {"full disk", 1000, false},
    };
    for (const auto& end : ends) {
        SCOPED_TRACE(end.label);
        auto files = std::make_unique<ReceiveFolder>(GetParam());
        ASSERT_TRUE(Begin(*files));
        {
            std::optional<FileSizeLimit> full;
            if (end.limit != 0) {
                full.emplace(end.limit);
                ASSERT_TRUE(full->Ok());
            }
            EXPECT_EQ(
                files->WriteTemp(reinterpret_cast<const BYTE*>(content.data()), content.size()),
                end.limit == 0);
        }
        if (end.destroy) {
            files.reset();
        } else {
            files->Discard();
            EXPECT_FALSE(files->HasTemp());
        }
        EXPECT_EQ(ReadFile(folder + "/f.bin"), kEarlier);
        EXPECT_EQ(Entries(folder), std::set<std::string>{"f.bin"});
    }
}

TEST_P(ReceiveFolderKinds, NamesUpToTheFileSystemsLimitAreTaken) {
    ReceiveFolder files(GetParam());
    const std::string longest(255, 'n');
    ASSERT_TRUE(Begin(files, longest));
    ASSERT_TRUE(files.WriteTemp(reinterpret_cast<const BYTE*>(content.data()), content.size()));
    EXPECT_EQ(files.Finish(status), ReceiveFolder::FinishResult::Ok);
    EXPECT_TRUE(ReadFile(folder + "/" + longest) == content);

    // One more, and the file could never be given its name: refused at once.
    EXPECT_EQ(files.Begin(folder, longest + "n"), ReceiveFolder::BeginResult::CreateFailed);
    EXPECT_FALSE(files.HasTemp());
    EXPECT_EQ(Entries(folder), (std::set<std::string>{"f.bin", longest}));
}

INSTANTIATE_TEST_SUITE_P(BothKinds, ReceiveFolderKinds,
                         ::testing::Values(Kind::Unnamed, Kind::Named));

// The fallback's check before the move: an entry that is no longer the file
// being received (a link, someone else's file) is neither moved nor removed.
TEST(ReceiveFolderNamed, AnEntrySwappedBeforeTheMoveIsNeverMoved) {
    ScratchDir root;
    const std::string folder = root / "recv";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    ASSERT_TRUE(WriteFile(root / "target", "keep"));
    for (const bool link : {true, false}) {
        SCOPED_TRACE(link ? "a symbolic link" : "another file");
        ASSERT_TRUE(WriteFile(folder + "/f.bin", kEarlier));
        ReceiveFolder files(ReceiveFolder::TempKind::Named);
        ASSERT_EQ(files.Begin(folder, "f.bin"), ReceiveFolder::BeginResult::Ok);
        ASSERT_TRUE(files.WriteTemp(reinterpret_cast<const BYTE*>("new"), 3));
        std::set<std::string> entries = Entries(folder);
        entries.erase("f.bin");
        ASSERT_EQ(entries.size(), 1u);
        const std::string temp = folder + "/" + *entries.begin();
        ASSERT_EQ(::unlink(temp.c_str()), 0);
        ASSERT_TRUE(link ? ::symlink("../target", temp.c_str()) == 0
                         : WriteFile(temp, "someone else's"));
        EXPECT_EQ(files.Finish(CFileStatus{}), ReceiveFolder::FinishResult::RenameFailed);
        EXPECT_EQ(ReadFile(folder + "/f.bin"), kEarlier);
        EXPECT_EQ(ReadFile(temp), link ? "keep" : "someone else's");
        EXPECT_EQ(ReadFile(root / "target"), "keep");
        ASSERT_EQ(::unlink(temp.c_str()), 0);
    }
}

} // namespace
} // namespace ruvo

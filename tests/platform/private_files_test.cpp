// Private temporary files, and reading a system file: only a regular file
// of at most kMaxSystemFileBytes is read, whatever else sits at the path.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "platform/private_files.h"
#include "support/fakes.h"

namespace vx {
namespace {

using test::TempDir;
using test::write_text;

// A file of `size` bytes, written as none: the file system keeps it sparse.
void make_sparse_file(const std::filesystem::path& path, long long size)
{
#ifdef _WIN32
    // CREATE_NEW fails if the file exists, as O_EXCL does below, so a leftover file is never
    // reused.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    LARGE_INTEGER end{};
    end.QuadPart = size;
    // Moving the pointer past the end and setting the end there grows the file without writing any
    // data.
    EXPECT_TRUE(SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file));
    CloseHandle(file);
#else
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    // ftruncate extends the new, empty file to `size` bytes without writing any.
    EXPECT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
    ::close(fd);
#endif
}

// A pipe with nobody writing to it, at a path of its own; closed with the
// object. Reading it would wait for ever.
class Pipe {
public:
    // On Windows the pipe lives in the named-pipe namespace rather than in dir, so dir is used
    // only by the fifo branch.
    explicit Pipe([[maybe_unused]] const TempDir& dir)
    {
#ifdef _WIN32
        // The process id and tick count keep the name apart from pipes of other runs.
        path_ = L"\\\\.\\pipe\\vornelix-test-" + std::to_wstring(GetCurrentProcessId()) + L"-"
            + std::to_wstring(GetTickCount64());
        // One instance, byte mode, blocking reads. The server end exists, but no client ever
        // writes to it.
        server_ = CreateNamedPipeW(path_.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0,
                                   nullptr);
        EXPECT_NE(server_, INVALID_HANDLE_VALUE);
#else
        path_ = dir / "fifo";
        EXPECT_EQ(::mkfifo(path_.c_str(), 0600), 0);
#endif
    }
    // Only the Windows branch holds a handle; the fifo is a file in dir and needs no closing here.
    ~Pipe()
    {
#ifdef _WIN32
        if (server_ != INVALID_HANDLE_VALUE)
            CloseHandle(server_);
#endif
    }
    // Copying is deleted so that the server handle is closed exactly once.
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
#ifdef _WIN32
    HANDLE server_ = INVALID_HANDLE_VALUE;
#endif
};

TEST(SystemFileRead, OnlyARegularFileWithinTheLimitIsRead)
{
    TempDir dir;
    write_text(dir / "hosts", "127.0.0.1 localhost\n");
    // kMaxSystemFileBytes + 1 is the smallest size that must be refused. Being sparse, the file
    // costs no disk space.
    make_sparse_file(dir / "huge", kMaxSystemFileBytes + 1);
    Pipe pipe(dir);

    FileRead small = read_file_state(dir / "hosts");
    EXPECT_EQ(small.state, ReadState::ok);
    EXPECT_EQ(small.text, "127.0.0.1 localhost\n");

    struct Case {
        const char* what;
        std::filesystem::path path;
    };
    const Case refused[] = {
        {"a file one byte over the limit", dir / "huge"},
        {"a folder", dir.path()},
        {"a pipe", pipe.path()},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        // Each refused path must give unreadable with empty text. The pipe case would hang instead
        // of returning if it were opened for a blocking read.
        FileRead read = read_file_state(c.path);
        EXPECT_EQ(read.state, ReadState::unreadable);
        EXPECT_TRUE(read.text.empty());
    }
    // A missing path is reported as missing, apart from an unreadable one.
    EXPECT_EQ(read_file_state(dir / "missing").state, ReadState::missing);
}

TEST(PrivateTempFile, EachIsAloneInANewFolderThatGoesWithIt)
{
    TempDir dir;
    // Two writes under the same name must not collide: each gets its own new folder under dir.
    auto first = write_private_temp_file("vornelix_0.4.0_amd64.deb", "package", dir.path());
    auto second = write_private_temp_file("vornelix_0.4.0_amd64.deb", "other", dir.path());
    ASSERT_TRUE(first) << first.error();
    ASSERT_TRUE(second) << second.error();
    EXPECT_EQ(first->filename(), "vornelix_0.4.0_amd64.deb");
    // The file sits exactly one folder below the given base.
    EXPECT_EQ(first->parent_path().parent_path(), dir.path());
    EXPECT_NE(first->parent_path(), second->parent_path());
    EXPECT_EQ(read_regular_file(*first, 64), "package");
    EXPECT_EQ(read_regular_file(*second, 64), "other");
#ifndef _WIN32
    struct stat folder{};
    struct stat file{};
    ASSERT_EQ(::stat(first->parent_path().c_str(), &folder), 0);
    ASSERT_EQ(::stat(first->c_str(), &file), 0);
    // Only the owner may enter the folder, and only the owner may read and write the file.
    EXPECT_EQ(folder.st_mode & 07777, 0700u);
    EXPECT_EQ(file.st_mode & 07777, 0600u);
#endif
    remove_private_temp_file(*first);
    remove_private_temp_file(*second);

    // What names no file in the folder is refused, and nothing is left.
    for (const char* bad : {"", ".", "..", "a/b"})
        EXPECT_FALSE(write_private_temp_file(bad, "x", dir.path())) << bad;
    // The refused names must leave no folder behind, and the earlier removals must have taken
    // their folders too, so the base ends up empty.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

} // namespace
} // namespace vx

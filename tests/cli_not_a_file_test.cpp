// A namesake in the target that is there but is no file: reported as not in
// the target, as always, with one line on standard error that says what it is.
#include "cli/cli.h"
#include "core/files/file_services.h"
#include "test_dir.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#ifndef _WIN32
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace twinlook {
namespace {

using testing::TestDir;

enum class Namesake { Directory, Fifo, Socket, Device, DanglingLink, LinkLoop, Nothing };

struct NamesakeCase {
    const char* name;
    Namesake namesake;
    const char* said;   // what standard error says of it; nullptr: nothing
    const char* report; // the line of x.dat in the output
};
void PrintTo(const NamesakeCase& c, std::ostream* os) {
    *os << c.name;
}

class NotAFileTest : public ::testing::TestWithParam<NamesakeCase> {};

#ifndef _WIN32
// A socket bound at path; false when the path is too long for one.
bool createSocket(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        return false;
    }
    path.copy(address.sun_path, path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound =
        fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0) {
        ::close(fd);
    }
    return bound;
}
#endif

TEST_P(NotAFileTest, TheReportStaysAndStandardErrorSaysWhatItIs) {
    const NamesakeCase& c = GetParam();
    if (c.namesake != Namesake::Directory && c.namesake != Namesake::Nothing) {
        TWINLOOK_SKIP_WITHOUT_FIFOS_AND_LINKS();
    }
    TestDir dir;
    dir.createFile("x.dat", "1\r\n");
    dir.createFile("y.dat", "1\r\n");
    dir.createFile("temp/y.dat", "1\r\n");
    switch (c.namesake) {
    case Namesake::Directory:
        dir.createDir("temp/x.dat");
        break;
    case Namesake::Fifo:
        dir.createFifo("temp/x.dat");
        break;
    case Namesake::Socket:
#ifndef _WIN32
        if (!createSocket(dir.path("temp/x.dat"))) {
            GTEST_SKIP() << "the test's directory is too deep for a socket's path";
        }
#endif
        break;
    case Namesake::Device:
        dir.createSymlink("/dev/null", "temp/x.dat");
        break;
    case Namesake::DanglingLink:
        dir.createSymlink("gone.dat", "temp/x.dat");
        break;
    case Namesake::LinkLoop:
        dir.createSymlink("x.dat", "temp/x.dat");
        break;
    case Namesake::Nothing:
        break;
    }
    std::ostringstream out, err;
    const int status = runCli({}, FoundPath{dir.path()}, out, err);
    EXPECT_NE(out.str().find(c.report), std::string::npos) << out.str();
    const std::string path = dir.path("temp/x.dat");
    if (c.said == nullptr) {
        EXPECT_EQ(err.str().find("not a file"), std::string::npos) << err.str();
    } else {
        EXPECT_EQ(err.str(), "twinlook-cli: " + path + ": " + c.said +
                                 ", not a file: reported as not in the target\n");
        EXPECT_EQ(status, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Namesakes, NotAFileTest,
    ::testing::Values(
        NamesakeCase{"Directory", Namesake::Directory, "a directory",
                     "Not Exist Files in Target Dir.: 1 Files\n1, x.dat\n"},
        NamesakeCase{"Fifo", Namesake::Fifo, "a FIFO",
                     "Not Exist Files in Target Dir.: 1 Files\n1, x.dat\n"},
        NamesakeCase{"Socket", Namesake::Socket, "a socket",
                     "Not Exist Files in Target Dir.: 1 Files\n1, x.dat\n"},
        NamesakeCase{"Device", Namesake::Device, "a device",
                     "Not Exist Files in Target Dir.: 1 Files\n1, x.dat\n"},
        NamesakeCase{"DanglingLink", Namesake::DanglingLink, "a dangling symbolic link",
                     "Not Exist Files in Target Dir.: 1 Files\n1, x.dat\n"},
        // A loop cannot be read: its line is the reason, as for any such file.
        NamesakeCase{"LinkLoop", Namesake::LinkLoop, nullptr, "1, x.dat: Cannot Read Target"},
        NamesakeCase{"NoNamesake", Namesake::Nothing, nullptr,
                     "Not Exist Files in Target Dir.: 1 Files\n1, x.dat\n"}),
    [](const ::testing::TestParamInfo<NamesakeCase>& row) { return row.param.name; });

} // namespace
} // namespace twinlook

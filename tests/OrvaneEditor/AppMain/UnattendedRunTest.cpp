// The editor run unattended from a command line, as a lab script would: data files with their
// unique names and exit status 0, or a message on standard error and a non-zero status.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
std::string Env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? v : "";
}

struct Outcome
{
    int status;
    std::string err;
};

struct UnattendedRun : ::testing::Test
{
    std::string dir;
    void SetUp() override
    {
        char tmpl[] = "/tmp/ovcliXXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        dir = tmpl;
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

    // Runs the editor with a private home (its settings) and the given arguments.
    Outcome Run(const std::string& args)
    {
        const std::string cmd = "HOME='" + dir + "' timeout 120 '" + Env("OV_TEST_BUILD_DIR") +
                                "/bin/OrvaneEditor' " + args + " >/dev/null 2>'" + dir + "/err'";
        const int raw = std::system(cmd.c_str());
        std::ifstream in(dir + "/err");
        std::stringstream err;
        err << in.rdbuf();
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, err.str()};
    }
    bool Exists(const std::string& name) { return access((dir + "/" + name).c_str(), F_OK) == 0; }
    std::string Demo() { return "'" + Env("OV_SOURCE_DIR") + "/examples/demo/Demo.ov5'"; }
};
} // namespace

TEST_F(UnattendedRun, RepeatedRunsWriteUniquelyNamedDataFilesAndExitZero)
{
    const Outcome o = Run("-q -i 3 -e " + Demo() + " -o '" + dir + "/out.txt' -n P1");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(Exists("out.txt"));
    EXPECT_TRUE(Exists("out 1.txt"));
    EXPECT_TRUE(Exists("out 1 1.txt"));
    std::ifstream data(dir + "/out.txt");
    std::string header, row;
    std::getline(data, header);
    std::getline(data, row);
    EXPECT_EQ(row.rfind("P1\t", 0), 0u) << row;
}

TEST_F(UnattendedRun, FailuresArePrintedAndGiveNonZeroStatus)
{
    struct Case
    {
        std::string args, message;
    };
    std::ofstream(dir + "/bad list.txt") << "\xff\xfe\xfd not text";
    const Case cases[] = {
        {"-q -e '" + dir + "/missing.ov5'", "Experiment file " + dir + "/missing.ov5 doesn't exist"},
        {"-q -o '" + dir + "/x.txt'", "Experiment file has not been specified!"},
        {"-q -e " + Demo() + " -o '" + dir + "/none/out.txt'", "Output folder " + dir + "/none doesn't exist"},
        {"-q -e '" + dir + "/bad list.txt'", "Could not read text from input file: " + dir + "/bad list.txt"},
        {"-q -e " + Demo() + " -g Nobody", "The participant group Nobody does not exist."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.args);
        const Outcome o = Run(c.args);
        EXPECT_NE(o.status, 0);
        EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
    }
}

// The editor run unattended from a command line, as a lab script would: data files with their
// unique names and exit status 0, or a message on standard error and a non-zero status.
#include "OVCore/OVExperiment.h"
#include "WxTestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

WX_TEST_ENVIRONMENT_BASE();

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

    // Runs the editor with a private home (its settings), the given arguments and, when given,
    // more environment ("NAME=value ").
    Outcome Run(const std::string& args, const std::string& env = "")
    {
        const std::string cmd = env + "HOME='" + dir + "' timeout 120 '" + Env("OV_TEST_BUILD_DIR") +
                                "/bin/OrvaneEditor' " + args + " >/dev/null 2>'" + dir + "/err'";
        const int raw = std::system(cmd.c_str());
        std::ifstream in(dir + "/err");
        std::stringstream err;
        err << in.rdbuf();
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, err.str()};
    }
    bool Exists(const std::string& name) { return access((dir + "/" + name).c_str(), F_OK) == 0; }
    // The demo experiment with short time limits (built beside the tests).
    std::string Demo() { return "'" OV_QUICK_DEMO_DIR "/Demo.ov5'"; }
    std::string Bytes(const std::string& name)
    {
        std::ifstream in(dir + "/" + name, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
};

// Every element of an experiment file as "type id name", in stored order.
std::vector<std::string> Elements(const std::string& path)
{
    Orvane::OVExperiment experiment;
    wxString error;
    EXPECT_TRUE(experiment.LoadFromFile(wxString::FromUTF8(path.c_str()), error)) << error;
    std::vector<std::string> elements;
    for (int type = 0; type < Orvane::OVElementTypeCount; ++type)
    {
        const Orvane::OVElementsList* list = experiment.GetElementsList(Orvane::OVElementType(type));
        for (unsigned i = 0; list && i < list->Size(); ++i)
            elements.push_back(std::to_string(type) + " " +
                               std::to_string((*list)[i]->GetElementID()) + " " +
                               (*list)[i]->GetName().utf8_string());
    }
    return elements;
}
} // namespace

TEST_F(UnattendedRun, RepeatedRunsWriteUniquelyNamedDataFilesAndExitZero)
{
    const Outcome o = Run("-q -i 3 -e " + Demo() + " -o '" + dir + "/out.txt' -n P1");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(Exists("out.txt"));
    EXPECT_TRUE(Exists("out 1.txt"));
    EXPECT_TRUE(Exists("out 1 1.txt"));
    EXPECT_FALSE(Exists("Demo.ov5")) << "an experiment copy outside the data-hook test mode";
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

// The data-hook test mode saves the expanded experiment beside the data, and never over the
// experiment itself when the data go into the experiment's own folder.
TEST_F(UnattendedRun, DataHookModeSavesTheExpandedCopyButNeverOverTheExperiment)
{
    namespace fs = std::filesystem;
    for (const auto& entry : fs::directory_iterator(OV_QUICK_DEMO_DIR))
        fs::copy_file(entry.path(), dir + "/" + entry.path().filename().string());
    fs::rename(dir + "/Demo.ov5", dir + "/exp.ov5");
    fs::create_directory(dir + "/out");
    const std::string original = Bytes("exp.ov5");
    struct stat before{}, after{};
    ASSERT_EQ(stat((dir + "/exp.ov5").c_str(), &before), 0);
    const std::vector<std::string> elements = Elements(dir + "/exp.ov5");
    ASSERT_FALSE(elements.empty());
    const std::string hook = "ORVANE_ENABLE_DATA_HOOK_PLUGIN_OPERATION=1 ";

    Outcome o = Run("-q -e '" + dir + "/exp.ov5' -o '" + dir + "/out/data.txt'", hook);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(Exists("out/data.txt"));
    ASSERT_TRUE(Exists("out/exp.ov5"));
    EXPECT_EQ(Elements(dir + "/out/exp.ov5"), elements);

    o = Run("-q -e '" + dir + "/exp.ov5' -o '" + dir + "/data.txt'", hook);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(Exists("data.txt"));
    EXPECT_TRUE(Bytes("exp.ov5") == original) << "the experiment file was changed";
    ASSERT_EQ(stat((dir + "/exp.ov5").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the experiment file was replaced";
    ASSERT_TRUE(Exists("exp 1.ov5"));
    EXPECT_EQ(Elements(dir + "/exp 1.ov5"), elements);
}

// A list of experiments runs each in turn, each writing its own data file named after it.
TEST_F(UnattendedRun, ListFileRunsEachExperimentIntoItsOwnDataFile)
{
    namespace fs = std::filesystem;
    for (const auto& entry : fs::directory_iterator(OV_QUICK_DEMO_DIR))
        fs::copy_file(entry.path(), dir + "/" + entry.path().filename().string());
    fs::rename(dir + "/Demo.ov5", dir + "/a.ov5");
    fs::copy_file(dir + "/a.ov5", dir + "/b.ov5");
    fs::create_directory(dir + "/out");
    std::ofstream(dir + "/Runs.TXT") << "  " << dir << "/a.ov5\n\n" << dir << "/b.ov5  \n";

    const Outcome o = Run("-q -e '" + dir + "/Runs.TXT' -o '" + dir + "/out/data.txt' -n P2");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(Exists("out/a.ov5.txt"));
    EXPECT_TRUE(Exists("out/b.ov5.txt"));
    EXPECT_FALSE(Exists("out/data.txt")) << "list runs are named after their experiments";
}

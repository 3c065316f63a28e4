// The program itself runs in a copy of the sample game's data tree.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>

#include "support/testkit.h"
#include "support/xkeykit.h"

namespace {

// Whether match 1 of a results log ran to its end, whatever its result: the
// last round group of the match, the one written after it, shows its round
// decided by a winning side, by time over or by a double KO (every fighter
// without life). Empty when it did, else what the log shows instead.
std::string MatchEndProblem(const std::string &results)
{
    std::istringstream in(results);
    std::string line;
    std::map<std::string, std::string> group;
    bool inMatch = false, inRound = false, headed = false;
    int rounds = 0;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '[') {
            inRound = line.rfind("[Match 1 Round ", 0) == 0;
            if (line == "[Match 1]")
                inMatch = headed = true;
            else if (!inRound)
                inMatch = false;
            if (inRound) {
                group.clear();
                rounds++;
            }
            continue;
        }
        size_t eq = line.find(" = ");
        if (inMatch && inRound && eq != std::string::npos)
            group[line.substr(0, eq)] = line.substr(eq + 3);
    }
    if (!headed)
        return "no match header";
    if (rounds == 0)
        return "no round group after the match";
    const std::string &winner = group["winningteam"];
    if (winner == "1" || winner == "2")
        return "";
    if (winner != "0")
        return "winningteam is '" + winner + "'";
    if (group["timeleft"] == "0.00")
        return "";
    int lives = 0, dead = 0;
    for (const auto &[key, value] : group)
        if (key.size() > 6 && key[0] == 'p' && key.compare(key.size() - 5, 5, ".life") == 0) {
            lives++;
            dead += value == "0";
        }
    if (lives > 0 && dead == lives)
        return "";
    return "the last round was not decided";
}

class SampleRun : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        std::filesystem::copy(VELOK_GAME_DIR, ".", std::filesystem::copy_options::recursive);
    }
    // Runs the program with the options; its exit code, -1 when it did not exit.
    int Run(const std::string &options)
    {
        std::string command = std::string("'") + VELOKW_PATH + "' " + options + " >out.txt 2>err.txt";
        int status = std::system(command.c_str());
        log = ReadFileText("velokw.log");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Runs it while Escape is tapped in its window every tenth of a second,
    // as a player leaving the storyboards and the title menu would.
    int RunEscaping(const std::string &options)
    {
        std::atomic<bool> done{false};
        int code = -1;
        std::thread run([&] {
            code = Run(options);
            done = true;
        });
        while (!done)
            if (!XKeyTapWindow("V.E.L.O.K", "Escape"))
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        run.join();
        return code;
    }
    // The steps come in the status log in this order, with no error before the last.
    void ExpectSteps(std::initializer_list<const char *> steps)
    {
        size_t at = 0;
        for (const char *step : steps) {
            size_t found = log.find(step, at);
            ASSERT_NE(found, std::string::npos) << step << "\n" << log;
            at = found;
        }
        EXPECT_EQ(log.substr(0, at).find("rror"), std::string::npos) << log;
    }
    std::string log;
};

TEST_F(SampleRun, StartsUpPlaysTheLogoAndShutsDown)
{
    EXPECT_EQ(Run("-nosound -nojoy -storyboard logo.def"), 0) << ReadFileText("err.txt");
    ExpectSteps({
        "Reading configuration file...OK\n",
        "Initializing sound...sound is disabled\n",
        "Initializing graphics...trying 640x480x16 mode",
        "Loading system fonts...OK\n",
        "Options loaded OK\n",
        "  Load system file data/system.def...OK\n",
        "  Load TitleBG...VersusBG...SelectBG...OptionBG...OK\n",
        "  Fight data loaded OK\n",
        "System loaded OK\n",
        "Playing storyboard logo.def: scene\n",
        "Storyboard playback finished OK\n",
        "Successful program termination.\n",
    });
}

TEST_F(SampleRun, FindsBothFightersInTheSelectFileAndLeavesTheTitleOnEscape)
{
    EXPECT_EQ(RunEscaping("-nosound -nojoy"), 0) << ReadFileText("err.txt");
    ExpectSteps({
        "System loaded OK\n",
        "Finished playing storyboard logo.def: scene\n",
        "Initializing character info...OK\n",
        "Initializing select screen...finding characters...OK\n",
        "Entering main loop.\n",
        "Playing storyboard intro.def: scene\n",
        "Finished playing storyboard intro.def: scene\n",
        "Returned from main loop.\n",
        "Successful program termination.\n",
    });
}

// A draw is a round's legitimate end: when both fighters fall together the
// match goes on to another round, and a draw past the allowed ones ends it.
TEST(SampleRunResults, AMatchRunsToItsEndWhateverItsResult)
{
    const std::string header = "[Match 1]\ntotalmatches = 1\nteam1.1 = Brask\nteam2.1 = Lira\nstage = s.def\n\n";
    auto round = [](int no, int winner, const char *left, int life1, int life2) {
        return "[Match 1 Round " + std::to_string(no) + "]\nwinningteam = " + std::to_string(winner) +
               "\ntimeleft = " + left + "\np1.name = Brask\np1.life = " + std::to_string(life1) +
               "\np1.power = 0\np2.name = Lira\np2.life = " + std::to_string(life2) + "\np2.power = 0\n\n";
    };
    struct Case {
        const char *what;
        std::string results;
        bool ended;
    } cases[] = {
        {"a win by KO", header + round(1, 2, "61.50", 0, 400), true},
        {"a draw, then a win", header + round(1, 0, "70.00", 0, 0) + round(2, 1, "0.00", 500, 200), true},
        {"a double KO past the allowed draws", header + round(1, 0, "70.00", 0, 0) + round(2, 0, "12.25", 0, 0), true},
        {"a draw by time over", header + round(1, 0, "0.00", 300, 300), true},
        {"stopped in its first round", header + round(1, 0, "35.00", 700, 650), false},
        {"stopped after a draw", header + round(1, 0, "70.00", 0, 0) + round(2, 0, "80.00", 900, 1000), false},
        {"no round group", header, false},
        {"no match", "", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MatchEndProblem(c.results).empty(), c.ended) << c.what << ": " << MatchEndProblem(c.results);
}

// Two computer players fight one round of the sample game's fighters from the
// command line; the program ends by itself and the results log shows that the
// match ran to its end. (Warnings go to the warning log, which only the game
// shows: the in-process match of fighters_test checks that it stays empty.)
TEST_F(SampleRun, ComputerPlayersFightAMatchToItsEnd)
{
    ASSERT_EQ(Run("-p1 brask -p2 lira -p1.ai 1 -p2.ai 1 -rounds 1 -nosound -nojoy -speedtest -log results.txt"), 0)
        << ReadFileText("err.txt");
    EXPECT_EQ(log.find("rror"), std::string::npos) << log;
    EXPECT_NE(log.find("Successful program termination.\n"), std::string::npos) << log;
    std::string results = ReadFileText("results.txt");
    EXPECT_NE(results.find("[Match 1]\n"), std::string::npos) << results;
    EXPECT_NE(results.find("team1.1 = Brask\n"), std::string::npos) << results;
    EXPECT_NE(results.find("team2.1 = Lira\n"), std::string::npos) << results;
    EXPECT_EQ(MatchEndProblem(results), "") << results;
}

} // namespace

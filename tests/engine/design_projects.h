#pragma once
// Ordinary design-density sprinkler projects, made as a designer enters them:
// a tree or a grid of branch lines off a cross main, fed through an
// underground main and a riser, with or without a fire pump, a back flow
// preventer or an alarm valve on the underground, and none, one or every
// branch-line pipe left for the program to size; options as typed by hand or as
// the drawing import sets them; automatic peaking on or off; hoses at the
// inflow node, at a pump's discharge or where the underground begins, or none.
// Calculated with the shipped pipe library.
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace quella::testing {

struct DesignCase {
    enum class Shape { Tree, Grid };
    enum class Device { None, Pump, PumpAndBackflow, AlarmValve, Backflow };
    enum class Unsized { None, One, EveryBranchPipe };
    enum class Options { ByHand, DrawingImport };

    Shape shape = Shape::Tree;
    int lines = 4;
    int heads = 6;
    float density = 0.15f;  // gpm/ft²
    float headArea = 130;   // ft² per open head
    int closedLines = 0;    // lines nearest the riser whose heads are shut
    std::string kFactor = "5.6";
    Device device = Device::None;
    Unsized unsized = Unsized::None;
    Options options = Options::ByHand;
    bool supply = false;                // Supply mode at 65 psi instead of Demand
    float pumpBoost = 30;               // psi
    std::array<double, 5> pumpCurve{};  // the pump on this curve (psi from gpm) instead of its boost; all 0 for none
    bool peaking = false;         // automatic peaking over two area groups: the lines nearer the riser and the farther
    float inflowHose = 0;         // gpm of a hose at the inflow node (before any device there); 0 for none
    float dischargeHose = 0;      // gpm of a hose at a fire pump's discharge node; 0 for none
    float undergroundHose = 0;    // gpm of a hose where the underground begins (behind every device); 0 for none
    bool typeGroups = false;      // the pipes to size of odd lines type group 1, of even lines 2
    bool downstreamRule = false;  // no diameter increase downstream

    std::string Name() const;
    bool HasDevice() const { return device != Device::None; }
    bool Sizes() const { return unsized != Unsized::None && !supply; }
};

// The same draws on every machine: xorshift, a whole number below n each.
class DesignDraws {
public:
    explicit DesignDraws(std::uint64_t seed) : x_(seed) {}
    int operator()(int n)
    {
        x_ ^= x_ << 13;
        x_ ^= x_ >> 7;
        x_ ^= x_ << 17;
        return static_cast<int>(x_ % static_cast<std::uint64_t>(n));
    }

private:
    std::uint64_t x_;
};

// The table of cases: every shape, device, sizing choice and option set, with
// line counts, heads, densities and areas varied among them.
std::vector<DesignCase> DesignCases();

void MakeDesignProject(Project& project, const DesignCase& c);

// Pipe row `row` as the designs write one: steel of the diameter given, no
// heads ("None" at both ends), active.
PipeDataRow& WriteDesignRow(Project& project, int row, int beg, int end, float begElevation, float endElevation,
                            float length, float diameter);

// The node numbers of a design written anew, as a designer may number them:
// scattered over 1 to 9999 at random (the same draws on every machine for one
// seed), the order of the numbers reversed, or counted from 1 at the nodes
// farthest from the inflow up to the inflow node.
enum class Numbering { Scattered, Reversed, FromTheRemoteEnd };
const char* NumberingName(Numbering n);

// The fewest rows between each node of the rows and the inflow node.
std::map<int, int> RowNodeLayers(const Project& project);

// Each node's new number.
std::map<int, int> NewNumbers(const Project& project, Numbering numbering, std::uint64_t seed);

// Every row's nodes under their new numbers.
void Renumber(Project& project, const std::map<int, int>& numbers);

// The shipped pipe library, copied into the folder.
void CopyShippedLibrary(const std::filesystem::path& folder);

struct DesignRun {
    int error = 0;
    std::vector<std::string> messages;
    std::vector<long> iterations;  // of each solve of the run
    double seconds = 0;
    Project project;
    ProgramState state;
};

// Calculates the project as the Calculate command does, with the pipe library
// of the folder; pipes without a diameter are sized.
void CalculateDesign(DesignRun& run, const std::filesystem::path& folder);

// Iterations and every node pressure, pipe flow and size of the run, to the bit.
std::string Digest(const DesignRun& run);

// The pipes the program sized whose velocity or friction loss per 100 ft of
// equivalent length, as the report shows them, is above the limit, in words;
// empty when every one is within them. A limit of 0 is none.
std::string SizedPipesOverLimits(const Project& project, double velocity, double friction);

// The open heads whose delivered density is below the design density less
// 0.0001 gpm/ft², in words; empty when every one delivers it.
std::string DensityShortfalls(const Project& project, float density);

}  // namespace quella::testing

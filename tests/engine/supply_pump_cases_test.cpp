// Supply with a fire pump of constant boost, calculated as stored without any
// window: the supply gives the pressure typed at the inflow node, and the pump
// adds its boost to what reaches its suction node.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "design_projects.h"
#include "engine/engine.h"
#include "engine/fixture.h"
#include "headless_run.h"
#include "project/hydraulics.h"
#include "project/numbers.h"

namespace quella::testing {
namespace {

std::filesystem::path CaseFile(const char* name)
{
    return std::filesystem::path(QUELLA_TEST_DATA_DIR) / "reports" / "report-pump" / name;
}

const NodeRecord* Node(const Project& p, int number)
{
    for (int i = 1; i <= p.NodeCount; ++i)
        if (p.NodeTable[static_cast<std::size_t>(i)].NodeNumber == number)
            return &p.NodeTable[static_cast<std::size_t>(i)];
    return nullptr;
}

// The pump's two ends and the supply pipe (if any) between the inflow node
// and the pump's suction node, figured by hand from the records and the node
// table: the inflow at the pressure typed, the suction node lower by the
// supply pipe's Hazen-Williams loss and its rise, the discharge node higher by
// the boost; each head K·√p, and every node's flows balanced.
TEST(SupplyWithAConstantPump, TheInflowNodeHasThePressureTypedAndThePumpAddsItsBoost)
{
    const struct {
        const char* file;
        double typed;  // psi, as stored
        double boost;  // psi
        bool supplyPipe;
        double head42;  // psi at head 42, from the hand figures below; 0 to leave out
    } cases[] = {
        {"constant-pump-at-inflow-supply.qlw", 20, 30, false, 0},
        {"constant-pump-after-supply-pipe-supply.qlw", 40, 30, true, 52.51},
    };
    const auto folder = EngineTest::MakeFolder();
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(std::filesystem::path(QUELLA_SOURCE_DATA_DIR) / "PIPE.DAT", folder / "PIPE.DAT",
                               std::filesystem::copy_options::overwrite_existing);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Project p;
        const HeadlessResult r = CalculateStoredProject(CaseFile(c.file), folder, {}, &p);
        ASSERT_TRUE(r.read);
        ASSERT_EQ(r.calculationError, 0) << (r.messages.empty() ? std::string() : r.messages.back());
        const CalculationRecord& cd = p.CalculationData;
        ASSERT_EQ(cd.SupplyMode, -1);
        EXPECT_DOUBLE_EQ(cd.InflowResidualPressure[0], c.typed) << "the project keeps the pressure typed";
        const double tolerance = cd.MaxNodePressureImbalance;
        EXPECT_NEAR(cd.RequiredResidualPressure, c.typed, tolerance);
        const NodeRecord* inflow = Node(p, InflowNodeNumber);
        ASSERT_NE(inflow, nullptr);
        EXPECT_NEAR(inflow->Pressure, c.typed, tolerance);

        // The pump and, before it, the supply pipe.
        const CalcPipeRecord* pump = nullptr;
        for (int k = 1; k <= p.CalcPipeCount; ++k)
            if (p.CalcPipes[static_cast<std::size_t>(k)].Material == MaterialFirePump)
                pump = &p.CalcPipes[static_cast<std::size_t>(k)];
        ASSERT_NE(pump, nullptr);
        EXPECT_DOUBLE_EQ(pump->DeviceLoss, c.boost);
        const int b = static_cast<int>(NodeTextValue(pump->BegNode)),
                  e = static_cast<int>(NodeTextValue(pump->EndNode));
        int suctionNode = InflowNodeNumber;
        double suctionByHand = c.typed;
        if (c.supplyPipe) {
            const CalcPipeRecord* supply = nullptr;
            for (int k = 1; k <= p.CalcPipeCount; ++k) {
                const CalcPipeRecord& s = p.CalcPipes[static_cast<std::size_t>(k)];
                const int sb = static_cast<int>(NodeTextValue(s.BegNode)),
                          se = static_cast<int>(NodeTextValue(s.EndNode));
                if (s.Material != MaterialFirePump && (sb == InflowNodeNumber || se == InflowNodeNumber)) {
                    supply = &s;
                    suctionNode = sb == InflowNodeNumber ? se : sb;
                }
            }
            ASSERT_NE(supply, nullptr);
            ASSERT_TRUE(suctionNode == b || suctionNode == e) << "the supply pipe ends at the pump";
            const NodeRecord* sn = Node(p, suctionNode);
            ASSERT_NE(sn, nullptr);
            const double loss = HazenWilliamsLoss(std::fabs(supply->FlowRate), supply->InsideDiameter, supply->CValue,
                                                  supply->TotalLength);
            const double rise = ElevationHeadPerFoot * (sn->Elevation - inflow->Elevation);
            EXPECT_GT(loss, 0);
            suctionByHand = c.typed - loss - rise;
        }
        const int dischargeNode = suctionNode == b ? e : b;
        const NodeRecord* sn = Node(p, suctionNode);
        const NodeRecord* dn = Node(p, dischargeNode);
        ASSERT_NE(sn, nullptr);
        ASSERT_NE(dn, nullptr);
        EXPECT_NEAR(sn->Pressure, suctionByHand, 2 * tolerance) << "the suction node";
        EXPECT_NEAR(dn->Pressure - sn->Pressure, c.boost, 2 * tolerance) << "the pump's boost";

        double heads = 0;
        for (int i = 1; i <= p.NodeCount; ++i) {
            const NodeRecord& n = p.NodeTable[static_cast<std::size_t>(i)];
            EXPECT_LT(std::fabs(n.FlowImbalance), 0.15) << "node " << n.NodeNumber;
            if (!(n.KFactor > 0)) continue;
            EXPECT_NEAR(n.SprinklerFlow, n.KFactor * std::sqrt(n.Pressure), 0.01) << "head " << n.NodeNumber;
            heads += n.SprinklerFlow + n.NonSprinklerFlow;
        }
        EXPECT_GT(heads, 0);
        EXPECT_NEAR(cd.DemandFlow, heads, 0.15);
        if (c.head42 != 0) {
            const NodeRecord* h = Node(p, 42);
            ASSERT_NE(h, nullptr);
            EXPECT_EQ(FormatNumber(h->Pressure, "##0.00", "."), FormatNumber(c.head42, "##0.00", "."));
        }
    }
    std::filesystem::remove_all(folder);
}

// A pump on its curve, in Demand and in Supply, with a back flow preventer of
// 8 psi behind it: the preventer drops its loss, in the first calculation of
// a project and in one after its rows were written anew, whatever the tables
// of the calculation before held.
TEST(APumpOnItsCurve, LeavesEveryOtherDeviceItsLoss)
{
    const auto folder = EngineTest::MakeFolder();
    std::filesystem::create_directories(folder);
    CopyShippedLibrary(folder);
    for (bool supply : {false, true}) {
        SCOPED_TRACE(supply ? "Supply" : "Demand");
        DesignCase c;
        c.device = DesignCase::Device::PumpAndBackflow;
        c.supply = supply;
        c.pumpCurve = {45, -1.0 / 600, 0, 0, 0};
        DesignRun run;
        MakeDesignProject(run.project, c);
        for (int calculation = 1; calculation <= 2; ++calculation) {
            SCOPED_TRACE("calculation " + std::to_string(calculation));
            if (calculation == 2) {
                // The rows in another order: the records of the run before
                // hold other sections where the devices stood.
                std::reverse(run.project.PipeDataRows.begin() + 1,
                             run.project.PipeDataRows.begin() + 1 + run.project.PipeCount);
            }
            CalculateDesign(run, folder);
            ASSERT_EQ(run.error, 0) << (run.messages.empty() ? std::string() : run.messages.back());
            bool seen = false;
            for (int k = 1; k <= run.project.CalcPipeCount; ++k) {
                const CalcPipeRecord& r = run.project.CalcPipes[static_cast<std::size_t>(k)];
                if (r.Material != MaterialBackflowPreventer) continue;
                seen = true;
                EXPECT_EQ(r.DeviceLoss, 8);
            }
            EXPECT_TRUE(seen);
            for (const DeviceDropFault& f : DeviceDropsOffTheirLoss(run.project))
                ADD_FAILURE() << "device " << f.begNode << "-" << f.endNode << " drops " << f.drop << " psi for "
                              << f.loss;
        }
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace quella::testing

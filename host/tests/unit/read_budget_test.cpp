#include "core/read_budget.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace merkalo {
namespace {

// Reads of a budget of 10 bytes: each start keeps its lease in `leases`, in order of starting.
struct Reads {
    ReadBudget budget{10, 3};
    std::vector<std::pair<std::string, ReadBudget::Lease>> leases;
    bool admit(const std::string& name, std::uint64_t length) {
        return budget.admit(length, [this, name](ReadBudget::Lease lease) { leases.emplace_back(name, std::move(lease)); });
    }
    std::vector<std::string> started() const {
        std::vector<std::string> names;
        for (const auto& [name, lease] : leases) names.push_back(name);
        return names;
    }
    // Dropping the lease starts what then fits, which adds to `leases`: taken out first.
    void release(const std::string& name) {
        ReadBudget::Lease lease;
        for (auto it = leases.begin(); it != leases.end(); ++it)
            if (it->first == name) {
                lease = std::move(it->second);
                leases.erase(it);
                break;
            }
        lease.reset();
    }
};

TEST(ReadBudget, ReadsStartInOrderWhenTheyFitAndALongOneAlone) {
    Reads r;
    EXPECT_TRUE(r.admit("a", 6));
    EXPECT_TRUE(r.admit("b", 6));   // does not fit beside a
    EXPECT_TRUE(r.admit("c", 1));   // would fit, but waits behind b
    EXPECT_TRUE(r.admit("d", 20));  // longer than the whole budget
    EXPECT_FALSE(r.admit("e", 1));  // three wait already
    EXPECT_EQ(r.started(), (std::vector<std::string>{"a"}));
    EXPECT_EQ(r.budget.waiting(), 3u);

    r.release("a");
    EXPECT_EQ(r.started(), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(r.budget.held(), 7u);
    r.release("b");
    EXPECT_EQ(r.started(), (std::vector<std::string>{"c"}));
    r.release("c");
    EXPECT_EQ(r.started(), (std::vector<std::string>{"d"}));
    EXPECT_EQ(r.budget.held(), 20u);
    r.release("d");
    EXPECT_EQ(r.budget.held(), 0u);
    EXPECT_EQ(r.budget.most_held(), 20u);

    // A lease may outlive its budget, as an answer may outlive the commands at exit.
    ReadBudget::Lease kept;
    {
        ReadBudget gone(4, 1);
        gone.admit(2, [&](ReadBudget::Lease lease) { kept = std::move(lease); });
    }
    kept.reset();
}

}  // namespace
}  // namespace merkalo

/*
 * Checks how data kept under former names is carried over to the current one, as folders on disk
 * and as key-value settings. The folder tests build small directories whose history.json holds a
 * text that tells them apart, and read it back after the call to see which one ended up where. The
 * settings tests pass a list of optional preference sets, highest priority first, together with an
 * in-memory store. They then look at the copied values and at the flag in that store which marks
 * the migration as done.
 */
#include "core/settings/BrandMigration.h"
#include "support/TempFolder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace sorvane::core;
namespace fs = std::filesystem;

namespace {

// Members are initialised in the order they are declared, so scratch has to stay above root, which
// is read from it.
struct Dirs : ::testing::Test {
    sorvane::testing::TempFolder scratch;
    const fs::path root = scratch.path();
    void makeDataDir(const std::string& name, const std::string& content) {
        fs::create_directories(root / name);
        std::ofstream(root / name / "history.json") << content;
    }
    // A missing file leaves the stream failed and gives an empty string, so a wrong path shows up
    // as a failed comparison and not as an exception.
    std::string read(const fs::path& p) {
        std::ifstream in(p);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

} // namespace

TEST_F(Dirs, MovesTheFirstExistingFormerDirectoryOnly) {
    makeDataDir("Zefo", "zefo");
    makeDataDir("Pelna", "pelna");
    const auto outcome = BrandMigration::migrateDirectory({root / "Zefo", root / "Pelna"}, root / "Sorvane");
    EXPECT_EQ(outcome, BrandMigration::Outcome::moved);
    EXPECT_EQ(read(root / "Sorvane" / "history.json"), "zefo");
    EXPECT_FALSE(fs::exists(root / "Zefo"));
    EXPECT_EQ(read(root / "Pelna" / "history.json"), "pelna");
}

TEST_F(Dirs, OutcomesForExistingDestinationAndMissingSources) {
    makeDataDir("Pelna", "pelna");
    makeDataDir("Sorvane", "current");
    // The destination exists, so nothing is merged into it and Pelna stays where it is, although
    // it could have been moved.
    EXPECT_EQ(BrandMigration::migrateDirectory({root / "Zefo", root / "Pelna"}, root / "Sorvane"),
              BrandMigration::Outcome::skipped);
    EXPECT_EQ(read(root / "Sorvane" / "history.json"), "current");
    EXPECT_TRUE(fs::exists(root / "Pelna"));
    EXPECT_EQ(BrandMigration::migrateDirectory({root / "Zefo"}, root / "Other"),
              BrandMigration::Outcome::nothingToMigrate);
    // The vector type is spelled out because a bare {} could just as well initialise the single
    // path that migrateDirectory also takes.
    EXPECT_EQ(BrandMigration::migrateDirectory(std::vector<fs::path>{}, root / "Other"),
              BrandMigration::Outcome::nothingToMigrate);
}

TEST_F(Dirs, CreatesTheDestinationParentAndThrowsWhenTheMoveFails) {
    makeDataDir("Zefo", "zefo");
    // Neither a nor a/b exists yet, and a rename into a missing parent would fail, so the parents
    // have to be made first.
    EXPECT_EQ(BrandMigration::migrateDirectory(root / "Zefo", root / "a" / "b" / "Sorvane"),
              BrandMigration::Outcome::moved);
    EXPECT_EQ(read(root / "a" / "b" / "Sorvane" / "history.json"), "zefo");

    makeDataDir("Pelna", "pelna");
    std::ofstream(root / "file") << "x"; // a file where the parent folder should be
    EXPECT_THROW(BrandMigration::migrateDirectory(root / "Pelna", root / "file" / "Sorvane"),
                 fs::filesystem_error);
    EXPECT_EQ(read(root / "Pelna" / "history.json"), "pelna");
}

TEST(MigrateDefaults, CurrentStoreWinsThenTheFirstFormerDomain) {
    MemoryKeyValueStore store;
    store.setValue("language", "de");
    // hotkey is in both sets and the first one wins. sounds is only in the second and still comes
    // through. language is already in the store, so its "de" beats the "fr" on offer.
    const std::vector<std::optional<BrandMigration::Preferences>> legacy = {
        BrandMigration::Preferences{{"hotkey", "rightOption"}, {"language", "fr"}},
        BrandMigration::Preferences{{"hotkey", "rightCommand"}, {"sounds", false}},
    };
    EXPECT_TRUE(BrandMigration::migrateDefaults(legacy, store));
    EXPECT_EQ(store.value("hotkey"), nlohmann::json("rightOption"));
    EXPECT_EQ(store.value("sounds"), nlohmann::json(false));
    EXPECT_EQ(store.value("language"), nlohmann::json("de"));
    EXPECT_EQ(store.value("migratedToSorvane"), nlohmann::json(true));
}

TEST(MigrateDefaults, RunsOncePerStoreAndSetsTheFlagEvenWithNothingToCopy) {
    MemoryKeyValueStore store;
    // The result tells whether something was copied, not whether the run succeeded: it is false
    // here, yet the flag is set and is the single key in the store.
    EXPECT_FALSE(BrandMigration::migrateDefaults({std::nullopt, std::nullopt}, store));
    EXPECT_TRUE(store.boolean("migratedToSorvane"));
    EXPECT_EQ(store.keys().size(), 1u);

    // A later start copies nothing, even though a former domain now has values.
    const std::vector<std::optional<BrandMigration::Preferences>> changed = {
        BrandMigration::Preferences{{"hotkey", "fn"}}, std::nullopt};
    EXPECT_FALSE(BrandMigration::migrateDefaults(changed, store));
    EXPECT_FALSE(store.contains("hotkey"));
}

// A migration cut short (here the store fails on one key) is not marked done: the next launch copies
// what is still missing.
TEST(MigrateDefaults, IsMarkedDoneOnlyAfterEverythingWasCopied) {
    // Throws for the key "sounds" while fail is set and otherwise stores as the base does, which
    // breaks the migration off midway.
    struct FailingOnce : MemoryKeyValueStore {
        bool fail = true;
        void setValue(const std::string& key, const nlohmann::json& value) override {
            if (fail && key == "sounds") throw std::runtime_error("the store failed");
            MemoryKeyValueStore::setValue(key, value);
        }
    } store;
    const std::vector<std::optional<BrandMigration::Preferences>> legacy = {
        BrandMigration::Preferences{{"onboardingDone", true}, {"sounds", false}}, std::nullopt};
    EXPECT_THROW(BrandMigration::migrateDefaults(legacy, store), std::runtime_error);
    EXPECT_FALSE(store.contains("migratedToSorvane"));

    store.fail = false;
    // onboardingDone may or may not have been stored by the first try, depending on the order in
    // which keys are visited. The end result must be the same, and it is true because sounds was
    // still to copy.
    EXPECT_TRUE(BrandMigration::migrateDefaults(legacy, store));
    EXPECT_EQ(store.value("sounds"), nlohmann::json(false));
    EXPECT_EQ(store.value("onboardingDone"), nlohmann::json(true));
    EXPECT_TRUE(store.boolean("migratedToSorvane"));
}

// Deleted trees and earlier versions on disk, with the time given by each test.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "store/deleted_trees.h"
#include "store/keeping_routes.h"
#include "store/store_routes.h"
#include "store/tree_store.h"
#include "store/tree_versions.h"
#include "tests/store/store_home.h"

namespace fs = std::filesystem;

namespace {

constexpr char kId[] = "0123456789abcdef";
constexpr std::int64_t kStart = 1710072000000;  // 2024-03-10 12:00 UTC
constexpr std::int64_t kMinute = 60'000;

std::string document(const std::string& id, const std::string& title, long long modified) {
  return "{\"id\":\"" + id + "\",\"title\":\"" + title + "\",\"people\":{\"a\":{}},\"modified\":" +
         std::to_string(modified) + "}";
}

class Keeping : public ::testing::Test {
 protected:
  fs::path data() const { return home_.path() / ".local/share/Zorvandel"; }
  fs::path tree(const std::string& id = kId) const { return home_.trees() / (id + ".json"); }
  fs::path versions(const std::string& id = kId) const { return data() / "versions" / id; }
  fs::path deleted() const { return data() / "deleted"; }

  // The version times in the tree's folder, with each version's bytes.
  std::map<std::int64_t, std::string> kept(const std::string& id = kId) const {
    std::map<std::int64_t, std::string> out;
    for (const auto& name : StoreHome::names(versions(id))) {
      EXPECT_TRUE(name.ends_with(".json")) << name;
      out[std::stoll(name)] = StoreHome::read(versions(id) / name);
    }
    return out;
  }
  Reply post(Result<Reply> (*route)(App&, const Request&), const std::string& body) {
    return home_.post(route, body);
  }

  StoreHome home_;
};

// A week of saves every ten minutes between 8:00 and 22:00: each kept version is whole, holds the
// tree as it was before a save, and they thin to the rules.
TEST_F(Keeping, AWeekOfSavesKeepsVersionsByTheRules) {
  std::map<std::int64_t, std::string> savedAt;  // every document the tree held, by the time it was saved
  std::int64_t now = kStart;
  for (int day = 0; day < 7; ++day) {
    for (int minutes = 8 * 60; minutes < 22 * 60; minutes += 10) {
      now = kStart - 12 * 60 * kMinute + day * kDayMs + minutes * kMinute;
      std::string doc = document(kId, "day " + std::to_string(day), now);
      ASSERT_TRUE(saveTree(doc, now)) << now;
      savedAt[now] = doc;
    }
  }
  auto versions = kept();
  // The last day (since 21:50 of the day before): every hour of it that had a save, 8:00 to 21:00.
  // Before it, one a day: the newest version of each of the six earlier days.
  std::int64_t lastDay = 0, earlier = 0;
  for (const auto& [time, bytes] : versions) {
    // The version is the document that was stored just before its time.
    auto before = savedAt.lower_bound(time);
    ASSERT_NE(before, savedAt.begin());
    EXPECT_EQ(bytes, std::prev(before)->second) << time;
    (now - time < kDayMs ? lastDay : earlier)++;
  }
  EXPECT_EQ(lastDay, 14);
  EXPECT_EQ(earlier, 6);
  // Hours apart within the last day.
  std::int64_t previous = 0;
  for (const auto& [time, bytes] : versions) {
    if (now - time < kDayMs && previous) EXPECT_GE(time - previous, kHourMs);
    previous = time;
  }
  EXPECT_EQ(StoreHome::read(tree()), savedAt.rbegin()->second);
  EXPECT_EQ(listTrees().size(), 1u);  // versions are never listed as trees
}

// The version is the replaced file under a second name, not a copy of it.
TEST_F(Keeping, AVersionIsTheReplacedFileItself) {
  ASSERT_TRUE(saveTree(document(kId, "first", 1), kStart));
  struct stat before{};
  ASSERT_EQ(::stat(tree().c_str(), &before), 0);
  ASSERT_TRUE(saveTree(document(kId, "second", 2), kStart + kMinute));
  auto versions = kept();
  ASSERT_EQ(versions.size(), 1u);
  struct stat version{};
  ASSERT_EQ(::stat((this->versions(kId) / (std::to_string(kStart + kMinute) + ".json")).c_str(), &version), 0);
  EXPECT_EQ(version.st_ino, before.st_ino);
  EXPECT_EQ(versions.begin()->second, document(kId, "first", 1));
  EXPECT_EQ(StoreHome::read(tree()), document(kId, "second", 2));
}

TEST_F(Keeping, ARestoreKeepsTheCurrentStateAndCanBeUndone) {
  std::string first = document(kId, "first", 1), second = document(kId, "second", 2);
  ASSERT_TRUE(saveTree(first, kStart));
  ASSERT_TRUE(saveTree(second, kStart + kMinute));  // keeps `first`, the first version
  auto restored = restoreVersion(kId, kStart + kMinute, kStart + 2 * kMinute);  // within the hour
  ASSERT_TRUE(restored);
  EXPECT_EQ(*restored, first);
  EXPECT_EQ(StoreHome::read(tree()), first);
  auto versions = kept();
  ASSERT_EQ(versions.size(), 2u);
  EXPECT_EQ(versions.rbegin()->first, kStart + 2 * kMinute);
  EXPECT_EQ(versions.rbegin()->second, second);

  // The restore undone: the state before it comes back byte for byte.
  ASSERT_TRUE(restoreVersion(kId, kStart + 2 * kMinute, kStart + 2 * kMinute));  // same millisecond
  EXPECT_EQ(StoreHome::read(tree()), second);
  EXPECT_EQ(kept().size(), 3u);  // the next free millisecond
  EXPECT_EQ(kept().rbegin()->first, kStart + 2 * kMinute + 1);
}

TEST_F(Keeping, DeletedTreesComeBackWholeAndGoAfterThirtyDays) {
  std::string doc = document(kId, "משפחת לוי", 5);
  ASSERT_TRUE(saveTree(doc, kStart));
  ASSERT_TRUE(saveTree(document("00000000000000a1", "kept", 1), kStart));
  ASSERT_TRUE(deleteTree(kId, kStart + kMinute));
  EXPECT_FALSE(fs::exists(tree()));
  EXPECT_EQ(StoreHome::names(deleted()), std::vector<std::string>{"0123456789abcdef-1710072060000.json"});
  EXPECT_EQ(listTrees().size(), 1u);
  auto list = listDeleted(kStart + kMinute);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(deletedJson(list),
            "[{\"id\":\"0123456789abcdef\",\"title\":\"משפחת לוי\",\"people\":1,\"modified\":5,"
            "\"deleted\":1710072060000}]");

  auto head = restoreDeleted(kId, std::nullopt);  // the latest deletion, as the toast asks
  ASSERT_TRUE(head);
  EXPECT_EQ(head->title, "משפחת לוי");
  EXPECT_EQ(StoreHome::read(tree()), doc);
  EXPECT_TRUE(StoreHome::names(deleted()).empty());
  EXPECT_FALSE(restoreDeleted(kId, std::nullopt));

  // Deleted again, a save of the same id arrives late: the restore is refused, nothing is lost.
  ASSERT_TRUE(deleteTree(kId, kStart + 2 * kMinute));
  ASSERT_TRUE(saveTree(document(kId, "late", 6), kStart + 2 * kMinute));
  auto refused = restoreDeleted(kId, kStart + 2 * kMinute);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text, "עץ עם אותו מזהה כבר נמצא בעצים שלכם");
  EXPECT_EQ(StoreHome::names(deleted()).size(), 1u);
  ASSERT_TRUE(deleteTree(kId, kStart + 3 * kMinute));  // now two deletions of one id
  EXPECT_EQ(listDeleted(kStart + 3 * kMinute).size(), 2u);

  // A day short of thirty days both stay; at thirty the older goes, from the list and at start-up.
  std::int64_t older = kStart + 2 * kMinute;
  purgeExpired(older + kDeletedKeptMs - 1);
  EXPECT_EQ(StoreHome::names(deleted()).size(), 2u);
  EXPECT_EQ(listDeleted(older + kDeletedKeptMs).size(), 1u);
  purgeExpired(older + kDeletedKeptMs);
  EXPECT_EQ(StoreHome::names(deleted()), std::vector<std::string>{"0123456789abcdef-1710072180000.json"});
}

TEST_F(Keeping, PurgingTakesTheVersionsWithItOnlyWhenTheIdIsFree) {
  ASSERT_TRUE(saveTree(document(kId, "a", 1), kStart));
  ASSERT_TRUE(saveTree(document(kId, "b", 2), kStart + kMinute));
  ASSERT_TRUE(deleteTree(kId, kStart + 2 * kMinute));
  EXPECT_EQ(kept().size(), 1u);  // a deleted tree keeps its versions
  purgeExpired(kStart + 3 * kMinute);
  EXPECT_EQ(kept().size(), 1u);
  ASSERT_TRUE(purgeDeleted(kId, kStart + 2 * kMinute));
  EXPECT_FALSE(fs::exists(versions()));
  EXPECT_TRUE(StoreHome::names(deleted()).empty());
  EXPECT_FALSE(purgeDeleted(kId, kStart + 2 * kMinute));

  // Versions that no tree owns go at start-up; a folder with another name is not ours to touch.
  StoreHome::write(versions("00000000000000a1") / "5.json", document("00000000000000a1", "orphan", 1));
  StoreHome::write(versions("notes") / "5.json", "x");
  StoreHome::write(versions("00000000000000a2") / "5.json", document("00000000000000a2", "owned", 1));
  StoreHome::write(versions("00000000000000a2") / "6.json.tmp", "cut off");
  StoreHome::write(tree("00000000000000a2"), document("00000000000000a2", "owned", 2));
  purgeExpired(kStart);
  EXPECT_FALSE(fs::exists(versions("00000000000000a1")));
  EXPECT_TRUE(fs::exists(versions("notes") / "5.json"));
  EXPECT_EQ(StoreHome::names(versions("00000000000000a2")), std::vector<std::string>{"5.json"});
}

TEST_F(Keeping, RoutesListReadAndRestore) {
  ASSERT_TRUE(saveTree(document(kId, "<a>", 1), kStart));
  ASSERT_TRUE(saveTree(document(kId, "b", 2), kStart + kMinute));
  Reply list = post(routeVersions, R"({"id":"0123456789abcdef"})");
  EXPECT_EQ(list.status, 200);
  EXPECT_EQ(list.body, "[{\"time\":1710072060000,\"title\":\"\\u003ca\\u003e\",\"people\":1,\"modified\":1}]\n");
  Reply one = post(routeVersion, R"({"id":"0123456789abcdef","time":1710072060000})");
  EXPECT_EQ(one.status, 200);
  EXPECT_EQ(one.contentType, "application/json");
  EXPECT_EQ(one.body, document(kId, "<a>", 1));
  Reply restored = post(routeRestoreVersion, R"({"id":"0123456789abcdef","time":1710072060000})");
  EXPECT_EQ(restored.body, document(kId, "<a>", 1));
  EXPECT_EQ(StoreHome::read(tree()), document(kId, "<a>", 1));

  EXPECT_EQ(post(routeDelete, R"({"id":"0123456789abcdef"})").body, "true\n");
  Reply deletedList = post(routeDeletedTrees, "");
  EXPECT_EQ(deletedList.status, 200);
  EXPECT_NE(deletedList.body.find("\"id\":\"0123456789abcdef\""), std::string::npos);
  EXPECT_EQ(post(routeRestoreTree, R"({"id":"0123456789abcdef"})").body,
            "{\"id\":\"0123456789abcdef\",\"title\":\"\\u003ca\\u003e\",\"people\":1,\"modified\":1}\n");
  EXPECT_EQ(post(routeDeletedTrees, "").body, "[]\n");
}

// Only a tree id and a whole number ever make a path: everything else is refused before any file
// is touched, and nothing outside the program's folders is reached.
TEST_F(Keeping, RoutesRefuseWhatIsNotATreeIdOrATime) {
  ASSERT_TRUE(saveTree(document(kId, "a", 1), kStart));
  ASSERT_TRUE(saveTree(document(kId, "b", 2), kStart + kMinute));
  StoreHome::write(home_.path() / "secret.json", document(kId, "outside", 1));
  StoreHome::write(versions() / "7.json", document("00000000000000a1", "another tree's", 1));
  StoreHome::write(deleted() / "0123456789abcdef-9.json", document(kId, "deleted", 1));

  struct Case {
    Result<Reply> (*route)(App&, const Request&);
    const char* body;
    const char* text;
  };
  const Case cases[] = {
      {routeVersions, R"({"id":"../../../.."})", "העץ לא נמצא"},
      {routeVersions, R"({"id":"0123456789ABCDEF"})", "העץ לא נמצא"},
      {routeVersion, R"({"id":"0123456789abcdef","time":"1710072060000"})", "הגרסה לא נמצאה"},
      {routeVersion, R"({"id":"0123456789abcdef","time":1710072060000.5})", "הגרסה לא נמצאה"},
      {routeVersion, R"({"id":"0123456789abcdef","time":-1})", "הגרסה לא נמצאה"},
      {routeVersion, R"({"id":"0123456789abcdef"})", "הגרסה לא נמצאה"},
      {routeVersion, R"({"id":"0123456789abcdef","time":1})", "הגרסה לא נמצאה"},
      {routeVersion, R"({"id":"../../../../secret","time":1})", "הגרסה לא נמצאה"},
      {routeVersion, R"({"id":"0123456789abcdef/..","time":1})", "הגרסה לא נמצאה"},
      {routeRestoreVersion, R"({"id":"0123456789abcdef","time":7})", "הגרסה לא נמצאה"},  // names another tree
      {routeRestoreVersion, R"({"id":"0123456789abcde","time":1710072060000})", "הגרסה לא נמצאה"},
      {routeRestoreTree, R"({"id":"../secret"})", "העץ לא נמצא"},
      {routeRestoreTree, R"({"id":"00000000000000a1"})", "העץ לא נמצא"},
      {routeRestoreTree, R"({"id":"0123456789abcdef","deleted":10})", "העץ לא נמצא"},
      {routeRestoreTree, R"({"id":"0123456789abcdef","deleted":9})", "עץ עם אותו מזהה כבר נמצא בעצים שלכם"},
      {routePurgeTree, R"({"id":"0123456789abcdef"})", "העץ לא נמצא"},  // which deletion: never guessed
      {routePurgeTree, R"({"id":"0123456789abcdef","deleted":"9"})", "העץ לא נמצא"},
      {routePurgeTree, R"({"id":"..\\secret","deleted":9})", "העץ לא נמצא"},
      {routePurgeTree, "", "העץ לא נמצא"},
  };
  for (const auto& c : cases) {
    Reply reply = post(c.route, c.body);
    EXPECT_EQ(reply.status, 400) << c.body;
    EXPECT_EQ(reply.body, std::string(c.text) + "\n") << c.body;
  }
  EXPECT_EQ(StoreHome::read(tree()), document(kId, "b", 2));
  EXPECT_TRUE(fs::exists(home_.path() / "secret.json"));
  EXPECT_TRUE(fs::exists(deleted() / "0123456789abcdef-9.json"));
  EXPECT_FALSE(fs::exists(tree("00000000000000a1")));
}

}  // namespace

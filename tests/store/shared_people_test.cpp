/*
 * Tests the shared-people route, which takes a JSON list of person ids and answers with heads of
 * the stored trees that hold any of them, each head carrying a shared count. Trees are stored
 * through the save route, so the route reads real files, and a file that is not JSON sits among
 * them. The second test covers bodies that are not a list, and a body cut short on arrival.
 */
#include "store/shared_people.h"

#include <gtest/gtest.h>

#include <string>

#include "store/store_routes.h"
#include "tests/store/store_home.h"

namespace {

std::string document(const std::string& id, const std::string& title, long long modified, const std::string& people) {
  return "{\"id\":\"" + id + "\",\"title\":\"" + title + "\",\"modified\":" + std::to_string(modified) +
         ",\"people\":" + people + "}";
}

// An empty person, so only each tree's people keys matter to the route.
const std::string kPerson = R"({"name":"","unions":[]})";

class SharedPeople : public ::testing::Test {
 protected:
  void store(const std::string& id, const std::string& title, long long modified, const std::string& people) {
    // Asserts 200 so that a refused save cannot pass unnoticed as a tree missing from the shared
    // list.
    ASSERT_EQ(home_.post(routeSave, document(id, title, modified, people)).status, 200);
  }
  StoreHome home_;
};

// Most shared first, newer first among equals; trees sharing nobody are left out; a key written
// twice in a stored tree is one person.
TEST_F(SharedPeople, ListsTheTreesThatHoldThePeopleMostSharedFirst) {
  store("00000000000000a1", "אחת", 1, "{\"p1\":" + kPerson + ",\"p2\":" + kPerson + "}");
  // p1 is written twice here, so this tree holds two people (p1 and q5) and shares only p1.
  store("00000000000000a2", "שתיים", 2, "{\"p1\":" + kPerson + ",\"p1\":" + kPerson + ",\"q5\":" + kPerson + "}");
  store("00000000000000a3", "<שלוש>", 3, "{\"p2\":" + kPerson + ",\"p3\":" + kPerson + ",\"p4\":" + kPerson + "}");
  // a4 holds only q, which nobody asks for, so it is absent from the reply.
  store("00000000000000a4", "זרה", 4, "{\"q\":" + kPerson + "}");
  StoreHome::write(home_.trees() / "00000000000000a5.json", "not json");

  // The numbers 7 and null in the list do not get the request refused. Shared counts: a3 has p2
  // and p3 (2), a1 has p1 and p2 (2), a2 has p1 (1). a3 comes before a1 because its modified time,
  // 3, is newer than 1.
  Reply reply = home_.post(routeShared, R"(["p1","p2","p3",7,null])");
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.body,
            "[{\"id\":\"00000000000000a3\",\"title\":\"\\u003cשלוש\\u003e\",\"people\":3,\"modified\":3,\"shared\":2},"
            "{\"id\":\"00000000000000a1\",\"title\":\"אחת\",\"people\":2,\"modified\":1,\"shared\":2},"
            "{\"id\":\"00000000000000a2\",\"title\":\"שתיים\",\"people\":2,\"modified\":2,\"shared\":1}]\n");

  EXPECT_EQ(home_.post(routeShared, "[]").body, "[]\n");
  EXPECT_EQ(home_.post(routeShared, R"(["nobody"])").body, "[]\n");
}

TEST_F(SharedPeople, RefusesWhatIsNotAListOfIds) {
  for (const char* body : {"", "{}", "\"p1\"", "[\"p1\"", "null"}) {
    Reply reply = home_.post(routeShared, body);
    EXPECT_EQ(reply.status, 400) << body;
    EXPECT_EQ(reply.body, "הקובץ אינו עץ משפחה\n") << body;
  }
  // A cut body is answered with the too-large text, not the not-a-tree text, even though the
  // partial list is also malformed.
  Reply cut = home_.post(routeShared, "[\"p1\",", /*cut=*/true);
  EXPECT_EQ(cut.status, 400);
  EXPECT_EQ(cut.body, "הקובץ גדול מדי\n");
}

}  // namespace

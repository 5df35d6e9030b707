// Writing on the server: values stored as the DBF driver stores them, the delete mark, pack and zap,
// units of work, and the faults a server brings (unreachable, a missing index, no write rights).
#include <gtest/gtest.h>

#include "PgTestUtil.h"
#include "xbase/XbaseTestUtil.h"

namespace {

using namespace xbase;

struct Assign {
    const char* field;
    const char* value;
};

// Each value read back after a reopen gives the same stored text and result on both drivers.
TEST(ServerWriteTest, ValuesReadBackAsTheDbfDriverStoresThem) {
    const std::vector<Assign> cases{
        {"LAST", "Smith"},    {"LAST", ""},         {"LAST", "  lead and trail  "}, {"LAST", "\xC9" "cole \x80"},
        {"LAST", "x123456789012345678901234"},      {"CUNO", "42"},  {"CUNO", "-4200"}, {"CUNO", ""},
        {"CUNO", "1234567"},  {"DUE", "-12.345"},   {"DUE", "0.005"}, {"DUE", "1e3"},  {"DUE", "abc"},
        {"IDATE", "20240229"}, {"IDATE", ""},       {"IDATE", "2024"}, {"PAID", "T"},   {"PAID", "n"},
        {"PAID", ""},          {"NOTES", "a memo\r\nof two lines"}, {"NOTES", ""},
    };
    std::unique_ptr<FileSystem> fs = newMemoryFileSystem();
    Context dbf(fs.get(), "db");
    std::unique_ptr<Context> server = pgtest::serverContext();
    ASSERT_NE(server, nullptr);
    for (Context* ctx : {&dbf, server.get()}) {
        Table* t = ctx->createTable("VALS", test::customerFields());
        ASSERT_NE(t, nullptr) << ctx->lastStatus().message;
        for (const Assign& a : cases) {
            ASSERT_EQ(t->appendBlank(), 0);
            t->field(a.field)->assignText(a.value);  // refusals are compared below
            ASSERT_EQ(t->flush(), 0) << ctx->lastStatus().message;
        }
        ASSERT_EQ(t->close(), 0);
    }
    Table* a = dbf.openTable("VALS");
    Table* b = server->openTable("vals");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr) << server->lastStatus().message;
    ASSERT_EQ(b->recCount(), long(cases.size()));
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(std::string(cases[i].field) + " = " + cases[i].value);
        ASSERT_EQ(a->go(long(i) + 1), 0);
        ASSERT_EQ(b->go(long(i) + 1), 0);
        for (Field* f : a->fields()) {
            Field* g = b->field(f->name());
            ASSERT_NE(g, nullptr);
            if (f->type() == 'M') EXPECT_EQ(g->memoText(), f->memoText());
            else EXPECT_EQ(g->text(), f->text());
        }
    }
}

TEST(ServerWriteTest, DeleteRecallPackAndZapKeepRecordNumbersDense) {
    std::unique_ptr<Context> ctx = pgtest::serverContext();
    ASSERT_NE(ctx, nullptr);
    ctx->setAccessMode(1);
    Table* t = ctx->createTable("NAV", test::customerFields());
    ASSERT_NE(t, nullptr);
    for (long i = 1; i <= 6; ++i) ASSERT_EQ(test::addCustomer(t, i, "N" + std::to_string(i)), 0);
    for (long r : {2L, 4L, 5L}) {
        ASSERT_EQ(t->go(r), 0);
        ASSERT_EQ(t->markDeleted(), 0);
    }
    ASSERT_EQ(t->go(4), 0);
    ASSERT_EQ(t->recall(), 0);
    ASSERT_EQ(t->pack(), 0) << ctx->lastStatus().message;
    ASSERT_EQ(t->recCount(), 4);
    std::string names;
    for (int rc = t->top(); rc == 0; rc = t->skip(1)) names += t->field("LAST")->text().substr(0, 2);
    EXPECT_EQ(names, "N1N3N4N6");
    ASSERT_EQ(t->zap(1, t->recCount()), 0);
    EXPECT_EQ(t->recCount(), 0);
    EXPECT_EQ(t->top(), kEof);
}

TEST(ServerWriteTest, RollbackDropsTheUnitOfWorkAndCommitKeepsIt) {
    std::unique_ptr<Context> ctx = pgtest::serverContext();
    ASSERT_NE(ctx, nullptr);
    Table* t = ctx->createTable("NAV", test::customerFields());
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(test::addCustomer(t, 1, "Kept"), 0);
    ASSERT_EQ(ctx->begin(), 0);
    ASSERT_EQ(test::addCustomer(t, 2, "Dropped"), 0);
    ASSERT_EQ(t->go(1), 0);
    ASSERT_EQ(t->field("LAST")->assignText("Changed"), 0);
    ASSERT_EQ(t->flush(), 0);
    ASSERT_EQ(ctx->rollback(), 0);
    EXPECT_EQ(t->recCount(), 1);
    EXPECT_EQ(t->field("LAST")->text().substr(0, 4), "Kept") << "the current record is read again";
    ASSERT_EQ(ctx->begin(), 0);
    ASSERT_EQ(test::addCustomer(t, 2, "Saved"), 0);
    ASSERT_EQ(ctx->commit(), 0);
    EXPECT_EQ(t->recCount(), 2);
}

TEST(ServerFaultTest, UnreachableServerAndPasswordsInTheAddressAreToldNotTried) {
    struct Case {
        std::string uri;
        const char* told;
    };
    const std::vector<Case> cases{
        {"postgresql:///nobody?host=/nonexistent/socket/dir", "/nonexistent/socket/dir"},
        {"postgresql://clerk:secret@db.example.com/shop", "password file"},
        {"postgresql://db.example.com/shop?sslmode=disable", "sslmode"},
    };
    for (const Case& c : cases) {
        Status status;
        EXPECT_EQ(pg::openServerContext(c.uri, &status), nullptr);
        EXPECT_NE(status.message.find(c.told), std::string::npos) << status.message;
    }
}

TEST(ServerFaultTest, MissingIndexOrColumnRefusesTheOpenAndNoWriteRightsOpenReadOnly) {
    std::string uri;
    std::unique_ptr<Context> ctx = pgtest::serverContext(&uri);
    ASSERT_NE(ctx, nullptr);
    Table* t = ctx->createTable("NAV", test::customerFields());
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(test::addCustomer(t, 1, "One"), 0);
    ASSERT_EQ(t->createIndex("NAV", {{"LAST", "Upper(LAST)", "last.ntx"}}), 0);
    ASSERT_EQ(t->close(), 0);
    auto* driver = static_cast<pg::PgDriver*>(ctx->driver());
    ASSERT_TRUE(driver->connection().exec("CREATE ROLE clerk LOGIN; GRANT SELECT ON nav, xb_tags, xb_fields TO clerk").ok());

    Status status;
    std::unique_ptr<Context> clerk = pg::openServerContext(uri.replace(uri.find("user=postgres"), 13, "user=clerk"), &status);
    ASSERT_NE(clerk, nullptr) << status.message;
    Table* ro = clerk->openTable("NAV");
    ASSERT_NE(ro, nullptr) << clerk->lastStatus().message;
    EXPECT_TRUE(ro->readOnly());
    ASSERT_EQ(ro->top(), 0);
    EXPECT_EQ(ro->field("LAST")->assignText("X"), kErrReadOnly);
    EXPECT_EQ(ro->appendBlank(), kErrReadOnly);

    // What the database lacks is named: a tag's index, a field's column.
    for (const auto& [drop, named] : {std::pair{"DROP INDEX nav_last", "nav_last"}, {"ALTER TABLE nav DROP COLUMN first", "FIRST"}}) {
        ASSERT_TRUE(driver->connection().exec(drop).ok());
        EXPECT_EQ(ctx->openTable("NAV"), nullptr);
        EXPECT_NE(ctx->lastStatus().message.find(named), std::string::npos) << ctx->lastStatus().message;
    }
}

}  // namespace

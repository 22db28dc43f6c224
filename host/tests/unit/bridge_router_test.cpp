/*
 * Feeds the bridge's decisions with plain values, without a web view: how a request is routed,
 * which operations are permitted, when a declared body length is over the limit, and which origin
 * the answers name. Routing is table-driven; each RouteCase goes through route_ipc_request with a
 * small command table, and both the kind of route and the exact refusal text are compared. The
 * texts reach the user, so a changed wording fails here too.
 */
#include <gtest/gtest.h>

#include "core/bridge_router.h"
#include "core/permissions.h"

namespace merkalo {
namespace {

// One request and its expected route. The cases fill it by position, so a new or moved field
// changes every row. The refusal stays empty for the kinds that are not refused, and the test
// compares it for those as well.
struct RouteCase {
    const char* what;
    const char* method;
    const char* path;
    const char* origin;
    const char* page;
    bool main;
    IpcRoute::Kind kind;
    std::string refusal;  // for Refused
};

// GoogleTest finds this by argument-dependent lookup and prints the label instead of the raw bytes
// of the struct.
void PrintTo(const RouteCase& c, std::ostream* os) { *os << c.what; }

class BridgeRouter : public testing::TestWithParam<RouteCase> {};

TEST_P(BridgeRouter, Routes) {
    // Only two commands are registered. That leaves save_chunk permitted but absent from the
    // table, which is the one way the cases reach the "Unbekannter Befehl" text.
    CommandTable commands;
    commands.add("drop_read", CommandSpec{});
    commands.add("save_begin", CommandSpec{});
    const auto& c = GetParam();
    IpcRoute route = route_ipc_request({c.method, c.path, c.origin, c.page, c.main}, commands);
    EXPECT_EQ(route.kind, c.kind) << c.what;
    EXPECT_EQ(route.refusal, c.refusal) << c.what;
    if (c.kind == IpcRoute::Kind::Command) {
        // Compares with what the table's own lookup gives for the operation, so the route must
        // lead to the registered command and not merely to the right kind.
        EXPECT_EQ(route.command, commands.find(route.operation));
    }
}

// One-letter names keep each case below on one or two lines.
constexpr auto P = IpcRoute::Kind::Preflight;
constexpr auto R = IpcRoute::Kind::Refused;
constexpr auto B = IpcRoute::Kind::Builtin;
constexpr auto C = IpcRoute::Kind::Command;
const char* const own = "merkalo://app";
const char* const page = "merkalo://app/index.html";

INSTANTIATE_TEST_SUITE_P(
    Cases, BridgeRouter,
    testing::Values(
        RouteCase{"preflight", "OPTIONS", "/drop_read", own, page, true, P, ""},
        RouteCase{"command from main", "POST", "/drop_read", own, page, true, C, ""},
        // The window check of a command is its own, with its own text.
        RouteCase{"command from another window", "POST", "/drop_read", own, page, false, C, ""},
        RouteCase{"subscribe", "POST", "/event_listen", own, page, true, B, ""},
        RouteCase{"destroy", "POST", "/window_destroy", own, page, true, B, ""},
        RouteCase{"subscribe elsewhere", "POST", "/event_listen", own, page, false, R,
                  "Der Vorgang „event_listen“ ist nur im Hauptfenster erlaubt."},
        RouteCase{"emit", "POST", "/event_emit", own, page, true, R, "Der Vorgang „event_emit“ ist nicht erlaubt."},
        RouteCase{"unlisten", "POST", "/event_unlisten", own, page, true, R,
                  "Der Vorgang „event_unlisten“ ist nicht erlaubt."},
        RouteCase{"dialog", "POST", "/dialog_open", own, page, true, R, "Der Vorgang „dialog_open“ ist nicht erlaubt."},
        RouteCase{"case matters", "POST", "/Drop_Read", own, page, true, R, "Der Vorgang „Drop_Read“ ist nicht erlaubt."},
        RouteCase{"permitted, not registered", "POST", "/save_chunk", own, page, true, R,
                  "Unbekannter Befehl „save_chunk“."},
        RouteCase{"other origin", "POST", "/drop_read", "https://example.org", page, true, R,
                  refusal_foreign_content()},
        RouteCase{"no origin", "POST", "/drop_read", "", page, true, R, refusal_foreign_content()},
        RouteCase{"origin look-alike", "POST", "/drop_read", "merkalo://app.evil", page, true, R,
                  refusal_foreign_content()},
        RouteCase{"page not ours", "POST", "/drop_read", own, "https://example.org/", true, R,
                  refusal_foreign_content()},
        RouteCase{"page look-alike", "POST", "/drop_read", own, "merkalo://apple/index.html", true, R,
                  refusal_foreign_content()},
        RouteCase{"GET", "GET", "/drop_read", own, page, true, R, refusal_bad_request()}));

// Permission is by exact name and separate from registration: save_chunk is permitted here
// although the router test above leaves it out of its table.
TEST(Permissions, ThePermittedOperationsAndNoOthers) {
    for (const char* op : {"save_begin", "save_chunk", "save_copy", "save_finish", "save_abort", "saved_open",
                           "saved_show", "chosen_files", "drop_read", "project_opened", "window_title", "event_listen", "window_destroy"})
        EXPECT_TRUE(operation_permitted(op)) << op;
    // A trailing space or an added path part makes a different name, so "drop_read " and
    // "save_begin/x" must fail although their beginnings are permitted.
    for (const char* op : {"", "event_emit", "event_unlisten", "dialog_open", "dialog_save", "window_close",
                           "fs_read", "shell_open", "drop_read ", "save_begin/x", "file_read", "file_size",
                           "file_opened", "chosen_opened"})
        EXPECT_FALSE(operation_permitted(op)) << op;
}

// The limit itself still fits: with 67108864 allowed, 67108864 is not over and 67108865 is. The
// two 20-digit rows sit on either side of the largest std::size_t and presume that it has 64 bits.
// In "99999999999x" the digits alone already exceed 10, so the answer may not be given before the
// last character has been seen.
TEST(WithheldBody, OverTheLimitOnlyByAPlainDecimalLength) {
    struct Case {
        const char* declared;
        std::size_t limit;
        bool over;
    } cases[] = {
        {"67108865", 67108864, true},   {"67108864", 67108864, false}, {"0", 0, false},
        {"1", 0, true},                 {"000067108865", 67108864, true},
        // Far beyond any integer: over, without overflowing on the way.
        {"99999999999999999999999999", 67108864, true},
        {"18446744073709551616", SIZE_MAX, true}, {"18446744073709551615", SIZE_MAX, false},
        // Anything but digits counts for nothing: the body is then read and counted.
        {"", 10, false},   {"-1", 10, false},        {"+99", 10, false}, {" 99", 10, false},
        {"99 ", 10, false}, {"1e9", 10, false},      {"0x99", 10, false}, {"99999999999x", 10, false},
    };
    for (const auto& c : cases) EXPECT_EQ(withheld_over_limit(c.declared, c.limit), c.over) << c.declared;
}

TEST(IpcHeaders, OnlyTheInterfaceOrigin) {
    for (IpcResponse response : {IpcResponse::answer, IpcResponse::preflight}) {
        auto headers = ipc_response_headers(response);
        int origins = 0;
        for (auto& [name, value] : headers)
            if (name == "Access-Control-Allow-Origin") {
                ++origins;
                EXPECT_EQ(value, "merkalo://app");
            }
        // The count is needed besides the value: without it a response lacking the header would
        // pass, and browsers reject a response that carries it twice.
        EXPECT_EQ(origins, 1);
    }
}

}  // namespace
}  // namespace merkalo

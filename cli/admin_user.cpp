// vendrox-admin user add|passwd|remove|list: the users who may open the program.
#include <unistd.h>

#include <QString>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>

#include "cli/admin_commands.h"
#include "cli/terminal_secret.h"
#include "store/database.h"
#include "store/schema.h"
#include "store/users.h"

namespace vendrox::admin {

namespace {

// As many characters as the logon dialog accepts.
constexpr int kMinChars = 3;
constexpr int kMaxChars = 10;

void usage()
{
    std::fprintf(stderr, "usage: vendrox-admin [--db FILE] user add NAME [--password-stdin] [--demo-database-only]\n"
                         "       vendrox-admin [--db FILE] user passwd NAME [--password-stdin]\n"
                         "       vendrox-admin [--db FILE] user remove NAME\n"
                         "       vendrox-admin [--db FILE] user list\n"
                         "Passwords are asked on the terminal (twice, not shown) or read as one line from standard\n"
                         "input with --password-stdin; never give them on the command line.\n");
}

int characters(const std::string& text)
{
    return static_cast<int>(QString::fromUtf8(text).size());
}

bool hasControlCharacter(const std::string& text)
{
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

// The new password: one line of standard input, or typed twice on the terminal.
bool readNewPassword(bool fromStdin, std::string& password)
{
    password.reserve(256); // so that reading a line does not leave copies behind in freed buffers
    if (fromStdin) {
        if (!readSecretLine(password)) {
            std::fprintf(stderr, "vendrox-admin: no password on standard input\n");
            return false;
        }
    } else {
        if (!isatty(STDIN_FILENO)) {
            std::fprintf(stderr, "vendrox-admin: standard input is not a terminal; use --password-stdin\n");
            return false;
        }
        std::string again;
        WipeOnExit wipeAgain(again);
        bool read = readHidden("Password: ", password) && readHidden("Repeat password: ", again);
        bool same = read && password == again;
        if (!read) {
            std::fprintf(stderr, "vendrox-admin: no password read\n");
            return false;
        }
        if (!same) {
            std::fprintf(stderr, "vendrox-admin: the two passwords differ\n");
            return false;
        }
    }
    const int length = characters(password);
    if (length < kMinChars || length > kMaxChars || hasControlCharacter(password)) {
        std::fprintf(stderr, "vendrox-admin: a password has %d to %d characters and no control characters\n", kMinChars,
                     kMaxChars);
        return false;
    }
    return true;
}

bool validName(const std::string& name)
{
    const int length = characters(name);
    if (length < kMinChars || length > kMaxChars || hasControlCharacter(name)) {
        std::fprintf(stderr, "vendrox-admin: a user name has %d to %d characters and no control characters\n",
                     kMinChars, kMaxChars);
        return false;
    }
    return true;
}

struct Request
{
    std::string name;
    bool passwordStdin = false;
    bool demoDatabaseOnly = false; // --demo-database-only: refuse a database without demo norms
};

int addUser(Database& db, const Request& request)
{
    // A known password (the demo user's) belongs only in a database of synthetic norms, never beside patients.
    if (request.demoDatabaseOnly && !hasDemoNorms(db)) {
        std::fprintf(stderr,
                     "vendrox-admin: the database records no demo norms; user %s is not added "
                     "(--demo-database-only)\n",
                     request.name.c_str());
        return 1;
    }
    if (UserExists(db, request.name)) {
        std::fprintf(stderr, "vendrox-admin: user %s exists already\n", request.name.c_str());
        return 1;
    }
    std::string password;
    WipeOnExit wipePassword(password); // on every way out, a refused entry included
    if (!readNewPassword(request.passwordStdin, password))
        return 1;
    const bool added = AddUser(db, request.name, password);
    if (!added)
        return 1;
    std::printf("vendrox-admin: added user %s\n", request.name.c_str());
    return 0;
}

int changePassword(Database& db, const Request& request)
{
    bool databaseError = false;
    if (!UserExists(db, request.name, &databaseError)) {
        if (!databaseError)
            std::fprintf(stderr, "vendrox-admin: no user %s\n", request.name.c_str());
        return 1;
    }
    std::string password;
    WipeOnExit wipePassword(password); // on every way out, a refused entry included
    if (!readNewPassword(request.passwordStdin, password))
        return 1;
    const bool changed = ChangeUserPassword(db, request.name, password, AccessAction::UserPasswordSet) == 1;
    if (!changed)
        return 1;
    std::printf("vendrox-admin: changed the password of %s\n", request.name.c_str());
    return 0;
}

int removeUser(Database& db, const Request& request)
{
    if (!RemoveUser(db, request.name))
        return 1;
    std::printf("vendrox-admin: removed user %s\n", request.name.c_str());
    return 0;
}

int listUsers(Database& db, const Request&)
{
    std::vector<std::string> users;
    if (!ListUsers(db, users))
        return 1;
    for (const std::string& user : users)
        std::printf("%s\n", user.c_str());
    return 0;
}

struct Subcommand
{
    const char* name;
    bool takesName;
    bool takesPassword;
    int (*run)(Database&, const Request&);
};

const Subcommand kSubcommands[] = {
    {"add", true, true, addUser},
    {"passwd", true, true, changePassword},
    {"remove", true, false, removeUser},
    {"list", false, false, listUsers},
};

} // namespace

int runUser(const Context& context, const Arguments& args)
{
    if (args.empty()) {
        usage();
        return 2;
    }
    const Subcommand* command = nullptr;
    for (const Subcommand& s : kSubcommands)
        if (args[0] == s.name)
            command = &s;
    if (!command) {
        usage();
        return 2;
    }

    Request request;
    std::vector<std::string> positional;
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--password-stdin" && command->takesPassword) {
            request.passwordStdin = true;
        } else if (args[i] == "--demo-database-only" && command->run == addUser) {
            request.demoDatabaseOnly = true;
        } else if (args[i].starts_with("--")) {
            usage();
            return 2;
        } else {
            positional.push_back(args[i]);
        }
    }
    // Anything beyond the name (a password given on the command line, say) is refused without being repeated.
    if (positional.size() != (command->takesName ? 1u : 0u)) {
        usage();
        return 2;
    }
    if (command->takesName) {
        request.name = positional[0];
        if (!validName(request.name))
            return 2;
    }

    Database db(context.messenger);
    if (!db.OpenDatabase(commandConnection(context)) || !EnsureAccessLog(db))
        return 1;
    return command->run(db, request);
}

} // namespace vendrox::admin

// tavro-password: sets the password of one engineer access level.
//     tavro-password <1|2> [file]
// The password is read at the terminal without echo, twice; only its salted hash reaches the file
// (the machine folder's "Engineer.pwd" unless a file is named). The other level's entry stays.
// A missing file starts from the delivered entries; a damaged one is refused rather than guessed at.

#include "passwordstore.h"

#include <QByteArray>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

// One line from standard input; with a terminal, its echo is off while the line is typed.
bool ReadSecretLine(const char* prompt, QByteArray& line) {
    const bool terminal = ::isatty(STDIN_FILENO) != 0;
    termios saved{};
    if (terminal) {
        std::fputs(prompt, stderr);
        std::fflush(stderr);
        if (::tcgetattr(STDIN_FILENO, &saved) != 0) return false;
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        if (::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) != 0) return false;
    }
    std::string text;
    const bool ok = static_cast<bool>(std::getline(std::cin, text));
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::fputs("\n", stderr);
    }
    line = QByteArray(text.data(), static_cast<qsizetype>(text.size()));
    std::fill(text.begin(), text.end(), '\0');
    return ok;
}

void Wipe(QByteArray& bytes) {
    bytes.fill('\0');
    bytes.clear();
}

int Fail(const std::string& why) {
    std::cerr << "tavro-password: " << why << "\n";
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3 || (std::strcmp(argv[1], "1") != 0 && std::strcmp(argv[1], "2") != 0))
        return Fail("usage: tavro-password <1|2> [file]");
    const int level = argv[1][0] - '0';
    const std::filesystem::path file =
        argc == 3 ? std::filesystem::path(argv[2]) : tavro::TPasswordStore::DefaultPath();

    std::error_code ec;
    std::optional<tavro::TPasswordStore> store;
    if (std::filesystem::exists(file, ec)) {
        store = tavro::TPasswordStore::Read(file);
        if (!store)
            return Fail(file.string() +
                        " is damaged or writable by others; remove it to start from the delivered passwords");
    } else {
        store = tavro::TPasswordStore::Parse(tavro::ShippedPasswordEntries());
        if (!store) return Fail("the delivered entries are damaged");
    }

    QByteArray password, again;
    if (!ReadSecretLine("New password: ", password)) return Fail("no password read");
    if (::isatty(STDIN_FILENO) && !ReadSecretLine("Again: ", again)) return Fail("no password read");
    if (::isatty(STDIN_FILENO) && password != again) {
        Wipe(password);
        Wipe(again);
        return Fail("the two entries differ; nothing changed");
    }
    Wipe(again);
    if (password.isEmpty()) return Fail("an empty password never unlocks; nothing changed");
    store->SetEntry(level, tavro::TPasswordEntry::Make(password));
    Wipe(password);

    std::string error;
    if (!store->Write(file, &error)) return Fail(error);
    std::cerr << "level " << level << " set in " << file.string() << "\n";
    return 0;
}

#pragma once
// One running TAVRO per machine folder. A lock file in the folder holds the claim (one left by a
// killed process is taken over), and the running instance listens on a per-user local socket
// named after "TAVRO_Mutex" and the folder, so separate machine folders never meet. A second start
// asks the first, over that socket, to come to the front; the socket accepts nothing but that
// request. The claim is given up when the lock object goes.

#include <QByteArray>
#include <QLockFile>
#include <QString>
#include <filesystem>
#include <functional>
#include <memory>

class QLocalServer;

class TInstanceLock {
public:
    enum class Claim {
        Acquired,        // this instance runs
        RunningAnswered, // another runs and took the request to come to the front
        RunningSilent,   // another holds the claim but did not answer
    };
    static constexpr const char* ActivateRequest = "activate";
    static constexpr const char* ActivateAnswer = "ok";
    // How long a second start waits for the running instance's answer.
    static constexpr int AnswerWaitMs = 3000;

    explicit TInstanceLock(const std::filesystem::path& machineFolder);
    ~TInstanceLock();
    TInstanceLock(const TInstanceLock&) = delete;
    TInstanceLock& operator=(const TInstanceLock&) = delete;

    Claim Acquire();
    // Gives the claim up now (the destructor does the same).
    void Release();

    // The running instance's side: called on the user-interface thread for every request to come
    // to the front.
    std::function<void()> OnActivate;

    // The socket's name for a machine folder: "TAVRO_Mutex", the user and a digest of the folder.
    static QString ServerName(const std::filesystem::path& machineFolder);

private:
    bool AskRunningInstance() const;
    void Listen();

    std::filesystem::path folder_;
    QLockFile file_;
    std::unique_ptr<QLocalServer> server_;
};

// What the running instance makes of the bytes a connection has sent so far: wait for more, the
// one request it takes (a line of at most the request length reading "activate", blanks around
// it aside), or anything else, after which the connection is dropped.
enum class TInstanceRequest { Incomplete, Activate, Refused };
TInstanceRequest ReadInstanceRequest(const QByteArray& received);

// The entry's first step: true when this instance may run. Otherwise the running one has been
// asked to come to the front and, when it answered, the operator is told "TAVRO is running!!".
bool ClaimInstance(TInstanceLock& lock);

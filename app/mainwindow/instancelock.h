#pragma once
// One running TAVRO per machine folder. A lock file in the folder holds the claim, and the running
// instance listens on a per-user local socket named after "TAVRO_Mutex" and the folder, so
// separate machine folders never meet. A second start asks the first, over that socket, to come to
// the front; the socket accepts nothing but that request. A lock whose owner cannot be reached (a
// killed process, or an empty or damaged file that a power cut left) is taken over; one whose
// owner still holds it but does not answer stops the start, which says why. Where no lock can be
// made at all (a full disk, a read-only folder) the operator decides whether to run unguarded.
// The claim is given up when the lock object goes.

#include <QByteArray>
#include <QLockFile>
#include <QString>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class QLocalServer;

class TInstanceLock {
public:
    enum class Claim {
        Acquired,        // this instance runs
        RunningAnswered, // another runs and took the request to come to the front
        RunningSilent,   // another holds the claim but did not answer
        Impossible,      // no lock can be made in the folder (LockTrouble says why); none answered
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
    // Why no lock could be made, the system's words (after Claim::Impossible).
    const std::string& LockTrouble() const { return trouble_; }
    // The process that holds the claim, as its lock file says (0: it does not say).
    qint64 Owner() const;
    const std::filesystem::path& Folder() const { return folder_; }
    // After Claim::Impossible, when the operator runs anyway: the socket without a lock.
    void RunUnguarded() { Listen(false); }
    // Gives the claim up now (the destructor does the same).
    void Release();

    // The running instance's side: called on the user-interface thread for every request to come
    // to the front.
    std::function<void()> OnActivate;

    // The socket's name for a machine folder: "TAVRO_Mutex", the user and a digest of the folder.
    static QString ServerName(const std::filesystem::path& machineFolder);

private:
    bool AskRunningInstance() const;
    // No process holds the lock file: its owner was killed, or never wrote it whole.
    bool OwnerGone() const;
    std::string WhyNoLock() const;
    void Listen(bool locked);

    std::filesystem::path folder_;
    QLockFile file_;
    std::unique_ptr<QLocalServer> server_;
    std::string trouble_;
};

// What the running instance makes of the bytes a connection has sent so far: wait for more, the
// one request it takes (a line of at most the request length reading "activate", blanks around
// it aside), or anything else, after which the connection is dropped.
enum class TInstanceRequest { Incomplete, Activate, Refused };
TInstanceRequest ReadInstanceRequest(const QByteArray& received);

// The entry's first step: true when this instance may run. Otherwise the running one has been
// asked to come to the front and, when it answered, the operator is told "TAVRO is running!!";
// an owner that does not answer is named, and without any lock the operator decides.
bool ClaimInstance(TInstanceLock& lock);

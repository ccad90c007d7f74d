#pragma once
// One running TAVRO per machine folder. The claim is an advisory lock (flock) on the folder's
// fixed file "TAVRO.lock", opened without being made anew: whoever holds the lock runs, the kernel
// gives it up with its holder however the holder ends, and no start ever removes the file. A path
// that is no file of the lock's own (a link of any kind, a file of several names) is refused and
// never written. The process number written inside is only for the message, and cleared when the
// claim is given up. The running instance listens on a
// per-user local socket named after "TAVRO_Mutex" and the folder, in a place that depends only on
// the user and the folder (never on TMPDIR), so separate machine folders never meet. A second
// start asks the first, over that socket, to come to the front; the socket accepts nothing but
// that request. One whose owner holds the lock but does not answer stops the start, which says
// why; a lock path that is no file is named. Where no lock can be made at all (a read-only folder
// without the file) the operator decides whether to run unguarded. The claim is given up when the
// lock object goes.

#include <QByteArray>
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
        NotAFile,        // the lock's path is something else (a folder, a link); none answered
        NotOwnFile,      // the lock's path is a file with other names too (a hard link); none answered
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
    // The lock's file in the folder.
    std::filesystem::path LockPath() const;
    // Why no lock could be made, the system's words (after Claim::Impossible).
    const std::string& LockTrouble() const { return trouble_; }
    // The process that holds the claim (0: none that lives can be named): the lock's holder as
    // the system tells it, else the number in its file while that process lives.
    qint64 Owner() const { return owner_; }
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
    // Where that socket lies: in "/tmp/tavro-<user>", the user's own folder (made 0700); where
    // another user holds that name, Qt's place for the name.
    static QString SocketPath(const std::filesystem::path& machineFolder);

private:
    bool AskRunningInstance() const;
    // After a claim that failed: another answers, or the claim's own reason stands.
    Claim ElseAsk(Claim claim) const;
    void Listen(bool locked);

    std::filesystem::path folder_;
    int fd_ = -1; // the lock file, held locked while this instance runs
    qint64 owner_ = 0;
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

/* libcorvantis-vdrive-preload.so: makes one made-up device node
 * ($CORVANTIS_VDRIVE_NODE, e.g. /dev/sr7) look like a Linux SCSI generic
 * device to an unmodified program, and forwards its SG_IO commands to a
 * virtual drive served by `corvantis-vdrive serve` on a local socket
 * ($CORVANTIS_VDRIVE_SOCKET or the server's default path).
 *
 * Loaded with LD_PRELOAD. C and the C library only. Every call that does not
 * concern the node goes to the C library unchanged. The node must not exist:
 * the library refuses to stand in for a real path.
 *
 * Each open of the node is one connection to the server, and the descriptor
 * the program gets is that connection's socket. A child made by fork takes a
 * connection of its own on its first command. */
#define _GNU_SOURCE
#undef _FORTIFY_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <pthread.h>
#include <pwd.h>
#include <scsi/scsi.h>
#include <scsi/sg.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include "drive/virtual/vdrive_wire.h"

/* Marks the functions that must be exported: the dynamic linker can bind the program's calls to a
   wrapper only if its symbol is visible outside the library. */
#define PUBLIC __attribute__((visibility("default")))

/* The numbers the made-up node reports: SCSI host 7, target = node number. */
#define FAKE_HOST 7
#define SR_MAJOR 11
#define SG_MAJOR 21
/* Size of the table below, which is indexed by the descriptor number itself. A node descriptor of
   4096 or more has no slot, so open_node and duplicate_node refuse it with EMFILE. */
#define MAX_FDS 4096
#define HDIO_GET_IDENTITY_REQUEST 0x030d

/* These settings are written once by preload_start and only read afterwards, so the wrappers use
   them without a lock. */
static char node_path[PATH_MAX];
static int node_active;
static int node_is_sg;
static unsigned node_number;
static char socket_path[sizeof(((struct sockaddr_un*)0)->sun_path)];
/* The user's private folder the default socket lies in ("" for a socket
 * named by CORVANTIS_VDRIVE_SOCKET or in the runtime folder). */
static char private_folder[sizeof(((struct sockaddr_un*)0)->sun_path)];
static int trace;

/* One slot per descriptor number. The other fields mean something only while used is 1; used is
   read and written atomically because the wrappers test it without taking table_lock. */
struct virtual_fd {
  int used;
  pid_t pid;            /* the process that owns the connection */
  int flags;            /* open flags */
  /* Kept only to be handed back by SG_GET_TIMEOUT; the time limit of a command comes from its own
     sg_io_hdr. */
  int timeout;          /* SG_SET_TIMEOUT, in jiffies as the sg driver keeps it */
  ino_t socket_inode;   /* the connection's socket, to notice a descriptor reused */
  pthread_mutex_t lock; /* one command at a time on the connection */
};
static struct virtual_fd fds[MAX_FDS];
/* Guards the filling of a slot in register_fd and its release in close, and is held across fork.
   The exchange of a command is guarded by the slot's own lock instead. */
static pthread_mutex_t table_lock = PTHREAD_MUTEX_INITIALIZER;

/* The C library's own functions. */
#define REAL(name) real_##name
#define DECLARE_REAL(ret, name, ...) static ret (*real_##name)(__VA_ARGS__)
/* These pointers start out null, so each use of REAL(name) depends on an earlier RESOLVE(name).
   Calling the plain name from inside this library would reach the wrapper, not the C library. */
DECLARE_REAL(int, open, const char*, int, ...);
DECLARE_REAL(int, open64, const char*, int, ...);
DECLARE_REAL(int, openat, int, const char*, int, ...);
DECLARE_REAL(int, openat64, int, const char*, int, ...);
DECLARE_REAL(int, __open_2, const char*, int);
DECLARE_REAL(int, __open64_2, const char*, int);
DECLARE_REAL(int, __openat_2, int, const char*, int);
DECLARE_REAL(int, __openat64_2, int, const char*, int);
DECLARE_REAL(int, close, int);
DECLARE_REAL(int, dup, int);
DECLARE_REAL(int, dup2, int, int);
DECLARE_REAL(int, dup3, int, int, int);
DECLARE_REAL(int, ioctl, int, unsigned long, ...);
DECLARE_REAL(int, fcntl, int, int, ...);
DECLARE_REAL(int, fcntl64, int, int, ...);
DECLARE_REAL(ssize_t, readlink, const char*, char*, size_t);
DECLARE_REAL(ssize_t, readlinkat, int, const char*, char*, size_t);
DECLARE_REAL(char*, realpath, const char*, char*);
DECLARE_REAL(int, access, const char*, int);
DECLARE_REAL(int, eaccess, const char*, int);
DECLARE_REAL(int, euidaccess, const char*, int);
DECLARE_REAL(int, faccessat, int, const char*, int, int);
DECLARE_REAL(int, stat, const char*, struct stat*);
DECLARE_REAL(int, lstat, const char*, struct stat*);
DECLARE_REAL(int, fstat, int, struct stat*);
DECLARE_REAL(int, stat64, const char*, struct stat64*);
DECLARE_REAL(int, lstat64, const char*, struct stat64*);
DECLARE_REAL(int, fstat64, int, struct stat64*);
DECLARE_REAL(int, fstatat, int, const char*, struct stat*, int);
DECLARE_REAL(int, fstatat64, int, const char*, struct stat64*, int);
DECLARE_REAL(int, __xstat, int, const char*, struct stat*);
DECLARE_REAL(int, __lxstat, int, const char*, struct stat*);
DECLARE_REAL(int, __fxstat, int, int, struct stat*);
DECLARE_REAL(int, __xstat64, int, const char*, struct stat64*);
DECLARE_REAL(int, __lxstat64, int, const char*, struct stat64*);
DECLARE_REAL(int, __fxstat64, int, int, struct stat64*);
DECLARE_REAL(int, __fxstatat, int, int, const char*, struct stat*, int);
DECLARE_REAL(int, __fxstatat64, int, int, const char*, struct stat64*, int);
DECLARE_REAL(int, statx, int, const char*, int, unsigned, struct statx*);

/* Looks a C library function up once; the object-to-function pointer copy
 * goes through memcpy, as ISO C has no cast between the two. */
#define RESOLVE(name)                               \
  do {                                              \
    if (!real_##name) {                             \
      void* symbol = dlsym(RTLD_NEXT, #name);       \
      memcpy(&real_##name, &symbol, sizeof symbol); \
    }                                               \
  } while (0)

/* ---- the node ---- */

static int is_node(const char* path) {
  /* The match is on the text alone: with the node /dev/sr7, the spelling /dev//sr7 is an ordinary
     path. A null path is never the node and goes on to the C library. */
  return node_active && path && strcmp(path, node_path) == 0;
}

static int is_node_at(int dirfd, const char* path) {
  (void)dirfd; /* the node's path is absolute: the folder does not matter */
  return is_node(path);
}

/* Inode of the socket behind fd, or 0 when fd is closed or is something else. It must use the real
   fstat: the wrapper asks is_virtual_fd, which calls this function, and the two would recurse
   without end. */
static ino_t socket_inode(int fd) {
  struct stat st;
  RESOLVE(fstat);
  return REAL(fstat)(fd, &st) == 0 && S_ISSOCK(st.st_mode) ? st.st_ino : 0;
}

/* Decides for nearly every descriptor wrapper whether the call is ours. The cheap tests come
   first, so a descriptor that is not in the table costs no system call. The acquire load pairs
   with the release store in register_fd: whoever sees used as 1 also sees the inode written before
   it. */
static int is_virtual_fd(int fd) {
  if (!node_active || fd < 0 || fd >= MAX_FDS || !__atomic_load_n(&fds[fd].used, __ATOMIC_ACQUIRE))
    return 0;
  /* Two open sockets never share an inode number, so a match means the slot still describes this
     connection. If descriptor 5 was closed unseen and now names a log file, socket_inode gives 0
     and the slot is dropped below. */
  if (socket_inode(fd) == fds[fd].socket_inode) return 1;
  /* Closed where this library does not see it (close_range, inside the C
   * library) and the number reused: no longer the node. */
  __atomic_store_n(&fds[fd].used, 0, __ATOMIC_RELEASE);
  return 0;
}

/* The single source of what the node looks like; the stat64 and statx versions copy from it so
   that all the calls agree. Size and block count stay 0. */
static void fill_stat(struct stat* st) {
  memset(st, 0, sizeof *st);
  st->st_dev = makedev(0, 5);
  /* Made from the node number so that repeated calls report the same inode: node 7 gives
     0x7C000007. */
  st->st_ino = 0x7C000000u + node_number;
  /* Mode 0660 together with the caller's own user and group lets a program that checks the
     permission bits itself conclude that it may read and write. */
  st->st_mode = (node_is_sg ? S_IFCHR : S_IFBLK) | 0660;
  st->st_nlink = 1;
  st->st_uid = getuid();
  st->st_gid = getgid();
  /* Programs tell the kind of device by its major number: on Linux 11 is a SCSI CD-ROM and 21 a
     SCSI generic device. /dev/sr7 thus reports 11:7 and /dev/sg7 reports 21:7. */
  st->st_rdev = makedev(node_is_sg ? SG_MAJOR : SR_MAJOR, node_number);
  st->st_blksize = 2048;
  clock_gettime(CLOCK_REALTIME, &st->st_mtim);
  st->st_atim = st->st_mtim;
  st->st_ctim = st->st_mtim;
}

/* Copied field by field, since struct stat and struct stat64 need not have the same layout on
   every platform. */
static void fill_stat64(struct stat64* st) {
  struct stat plain;
  fill_stat(&plain);
  memset(st, 0, sizeof *st);
  st->st_dev = plain.st_dev;
  st->st_ino = plain.st_ino;
  st->st_mode = plain.st_mode;
  st->st_nlink = plain.st_nlink;
  st->st_uid = plain.st_uid;
  st->st_gid = plain.st_gid;
  st->st_rdev = plain.st_rdev;
  st->st_blksize = plain.st_blksize;
  st->st_atim = plain.st_atim;
  st->st_mtim = plain.st_mtim;
  st->st_ctim = plain.st_ctim;
}

static void fill_statx(struct statx* st) {
  struct stat plain;
  fill_stat(&plain);
  memset(st, 0, sizeof *st);
  /* Tells the caller which fields are valid. The mask the caller passed to statx is not consulted;
     the basic set is filled in each time. */
  st->stx_mask = STATX_BASIC_STATS;
  st->stx_blksize = (unsigned)plain.st_blksize;
  st->stx_nlink = (unsigned)plain.st_nlink;
  st->stx_uid = plain.st_uid;
  st->stx_gid = plain.st_gid;
  st->stx_mode = (unsigned short)plain.st_mode;
  st->stx_ino = plain.st_ino;
  st->stx_rdev_major = major(plain.st_rdev);
  st->stx_rdev_minor = minor(plain.st_rdev);
  st->stx_dev_major = major(plain.st_dev);
  st->stx_dev_minor = minor(plain.st_dev);
  st->stx_mtime.tv_sec = plain.st_mtim.tv_sec;
  st->stx_mtime.tv_nsec = (unsigned)plain.st_mtim.tv_nsec;
  st->stx_atime = st->stx_mtime;
  st->stx_ctime = st->stx_mtime;
}

static void say(const char* text) {
  fprintf(stderr, "corvantis-vdrive-preload: %s\n", text);
}

/* With the lock held across fork, no other thread can be halfway through filling a slot when the
   child's copy of the table is made. The parent then simply unlocks, while the child makes its
   locks new. */
static void atfork_prepare(void) {
  pthread_mutex_lock(&table_lock);
}
static void atfork_parent(void) {
  pthread_mutex_unlock(&table_lock);
}
static void atfork_child(void) {
  /* A command another thread had under way belongs to the parent's connection;
   * the child starts afresh with its own on its first command. */
  for (int i = 0; i < MAX_FDS; ++i) pthread_mutex_init(&fds[i].lock, NULL);
  /* The copy in the child was taken while locked by atfork_prepare, so it has to be made usable
     again before the child opens or closes the node. */
  pthread_mutex_init(&table_lock, NULL);
}

/* Runs when the library is loaded, before the program's main. Without a node name it returns with
   node_active still 0, and every wrapper then passes its calls on. A setting that cannot be used
   ends the process with status 127 rather than letting the program run without its device. */
__attribute__((constructor)) static void preload_start(void) {
  const char* node = getenv("CORVANTIS_VDRIVE_NODE");
  trace = getenv("CORVANTIS_VDRIVE_TRACE") != NULL;
  if (!node || !*node) return;
  if (node[0] != '/' || strlen(node) >= sizeof node_path) {
    say("CORVANTIS_VDRIVE_NODE must be an absolute path such as /dev/sr7");
    _exit(127);
  }
  RESOLVE(lstat);
  struct stat st;
  /* lstat rather than stat, so that a symbolic link counts as existing even when it points
     nowhere. */
  if (REAL(lstat)(node, &st) == 0) {
    fprintf(stderr,
            "corvantis-vdrive-preload: %s exists on this system; name a node that does not "
            "exist (such as /dev/sr7) so that no real device is touched\n",
            node);
    _exit(127);
  }
  /* Fits, because a name as long as the buffer was refused above. The leading slash checked there
     also means that strrchr below cannot return null. */
  strcpy(node_path, node);
  const char* base = strrchr(node_path, '/') + 1;
  /* The name alone chooses the kind: /dev/sg7 becomes a character device, and anything not
     starting with "sg" a block device. */
  node_is_sg = strncmp(base, "sg", 2) == 0;
  /* Walks back over the digits at the end: /dev/sr7 gives 7. A name without digits gives 0, and
     only the low 8 bits are kept, so /dev/sr300 gives 300 & 0xFF = 44. */
  const char* digits = base + strlen(base);
  while (digits > base && digits[-1] >= '0' && digits[-1] <= '9') --digits;
  node_number = (unsigned)strtoul(digits, NULL, 10) & 0xFF;

  const char* sock = getenv("CORVANTIS_VDRIVE_SOCKET");
  const char* runtime = getenv("XDG_RUNTIME_DIR");
  int n;
  /* The first setting that is not empty wins: the named socket, then the runtime folder, then the
     per-user folder. Only the last fills private_folder and so makes connect_server check the
     folder before it connects. */
  if (sock && *sock)
    n = snprintf(socket_path, sizeof socket_path, "%s", sock);
  else if (runtime && *runtime)
    n = snprintf(socket_path, sizeof socket_path, "%s/corvantis-vdrive.sock", runtime);
  else {
    /* As the server: ${TMPDIR:-/tmp}/corvantis-UID/vdrive.sock. */
    const char* tmp = getenv("TMPDIR");
    char tmp_base[sizeof socket_path];
    /* A relative TMPDIR is ignored, as it would name another folder after each change of the
       working directory. */
    snprintf(tmp_base, sizeof tmp_base, "%s", tmp && tmp[0] == '/' ? tmp : "/tmp");
    size_t length = strlen(tmp_base);
    while (length > 1 && tmp_base[length - 1] == '/') tmp_base[--length] = 0;
    /* Trailing slashes are cut so that the pieces join with one slash: "/tmp/" becomes "/tmp". A
       bare "/" becomes empty, which gives "/corvantis-1000" for user 1000 instead of
       "//corvantis-1000". */
    if (length == 1) tmp_base[0] = 0;
    n = snprintf(private_folder, sizeof private_folder, "%s/corvantis-%u", tmp_base,
                 (unsigned)getuid());
    /* When the folder name alone is too long, n keeps that length and the socket path is not
       built; the test below then reports it, as both buffers have the same size. */
    if (n >= 0 && (size_t)n < sizeof private_folder)
      n = snprintf(socket_path, sizeof socket_path, "%s/vdrive.sock", private_folder);
  }
  /* snprintf returns the length it wanted to write, so a value at or above the buffer size means
     the path was cut. A cut path could name a different socket, hence the exit. */
  if (n < 0 || (size_t)n >= sizeof socket_path) {
    say("the socket path is too long; set CORVANTIS_VDRIVE_SOCKET to a shorter one");
    _exit(127);
  }
  for (int i = 0; i < MAX_FDS; ++i) pthread_mutex_init(&fds[i].lock, NULL);
  pthread_atfork(atfork_prepare, atfork_parent, atfork_child);
  /* Set last: until here is_node and is_virtual_fd answer no, so nothing can use the node before
     its paths and locks are ready. */
  node_active = 1;
}

/* ---- the connection ---- */

static int read_full(int fd, void* buffer, size_t length) {
  unsigned char* p = buffer;
  while (length) {
    ssize_t n = recv(fd, p, length, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return -1;
    p += n;
    length -= (size_t)n;
  }
  return 0;
}

static int write_full(int fd, const void* buffer, size_t length) {
  const unsigned char* p = buffer;
  while (length) {
    /* MSG_NOSIGNAL turns a vanished server into an error return. Without it SIGPIPE would by
       default kill the program, which does not know that it is writing to a socket. */
    ssize_t n = send(fd, p, length, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return -1;
    p += n;
    length -= (size_t)n;
  }
  return 0;
}

/* The name of a user for messages: "user NAME (uid N)" or "uid N". */
static void user_text(uid_t uid, char* text, size_t size) {
  struct passwd entry;
  struct passwd* found = NULL;
  char buffer[4096];
  if (getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found)
    snprintf(text, size, "user %s (uid %u)", found->pw_name, (unsigned)uid);
  else
    snprintf(text, size, "uid %u", (unsigned)uid);
}

/* The private folder is this user's alone: a folder, not a link, owned by the
 * user, closed to everyone else. 0, or -1 after saying why. */
static int check_private_folder(void) {
  if (!private_folder[0]) return 0;
  struct stat st;
  RESOLVE(lstat);
  /* lstat looks at the name itself; stat would follow a link and the test for one below could
     never be true. */
  if (REAL(lstat)(private_folder, &st) != 0) return 0; /* no server made it: connect says so */
  char owner[128];
  user_text(st.st_uid, owner, sizeof owner);
  const char* problem = NULL;
  /* The tests go from what the name is to who may use it, and the first that applies is reported.
     For the last one, mode 0750 & 077 leaves 050 and is refused, while 0700 leaves 0 and passes. */
  if (S_ISLNK(st.st_mode))
    problem = "is a symbolic link";
  else if (!S_ISDIR(st.st_mode))
    problem = "is not a folder";
  else if (st.st_uid != geteuid())
    problem = "belongs to another user";
  else if (st.st_mode & 077)
    problem = "may be used by other users (it is not mode 0700)";
  if (!problem) return 0;
  fprintf(stderr,
          "corvantis-vdrive-preload: %s %s (owner: %s); it is not used. Remove it, or set "
          "XDG_RUNTIME_DIR or CORVANTIS_VDRIVE_SOCKET to a place of your own\n",
          private_folder, problem, owner);
  return -1;
}

/* The server at the other end runs as this user. 0, or -1 after saying why. */
static int check_server_user(int sock) {
  struct ucred peer;
  socklen_t length = sizeof peer;
  /* SO_PEERCRED is filled in by the kernel, so the user number does not rest on anything the
     server says about itself. Both ends are compared by effective user. */
  if (getsockopt(sock, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && length == sizeof peer &&
      peer.uid == geteuid())
    return 0;
  char owner[128] = "an unknown user";
  if (length == sizeof peer) user_text(peer.uid, owner, sizeof owner);
  fprintf(stderr,
          "corvantis-vdrive-preload: the socket %s is served by %s, not by you; it is not used. "
          "Start your own server with 'corvantis-vdrive serve NAME' on a path of your own\n",
          socket_path, owner);
  return -1;
}

/* A new connection that has been granted the open, or -1 with errno set. */
static int connect_server(unsigned open_flags, int cloexec) {
  if (check_private_folder() != 0) {
    errno = EACCES;
    return -1;
  }
  int sock = socket(AF_UNIX, SOCK_STREAM | (cloexec ? SOCK_CLOEXEC : 0), 0);
  if (sock < 0) return -1;
  struct sockaddr_un address;
  memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  /* The terminating zero is already there from the memset, and preload_start made sure that the
     path is shorter than sun_path. */
  memcpy(address.sun_path, socket_path, strlen(socket_path));
  if (connect(sock, (struct sockaddr*)&address, sizeof address) != 0) {
    fprintf(stderr,
            "corvantis-vdrive-preload: no virtual drive is served on %s; start one with "
            "'corvantis-vdrive serve NAME' (or set CORVANTIS_VDRIVE_SOCKET)\n",
            socket_path);
    RESOLVE(close);
    REAL(close)(sock);
    /* ENXIO is what opening a device node gives when no device is behind it, so the program can
       report it in its usual way. */
    errno = ENXIO;
    return -1;
  }
  if (check_server_user(sock) != 0) {
    RESOLVE(close);
    REAL(close)(sock);
    errno = EACCES;
    return -1;
  }
  struct cvd_open_frame frame = {CVD_MAGIC_OPEN, open_flags};
  struct cvd_reply_frame reply;
  int error = 0;
  /* A server that turns the connection away answers before the frame is read. */
  const int sent = write_full(sock, &frame, sizeof frame);
  /* A failed send is not final by itself: the reply is read first, so that the server's own
     reason, such as EBUSY, reaches the program. Only a failed send together with a reply that
     grants the open becomes EIO. */
  if (read_full(sock, &reply, sizeof reply) != 0 || reply.magic != CVD_MAGIC_REPLY)
    error = EIO;
  else if (sent != 0 && reply.system_error == 0)
    error = EIO;
  else if (reply.system_error != 0)
    error = reply.system_error; /* EBUSY: another program holds the drive */
  if (error) {
    RESOLVE(close);
    REAL(close)(sock);
    errno = error;
    return -1;
  }
  return sock;
}

/* The caller must have checked that fd is below MAX_FDS. The slot is filled first and used is set
   last, so a thread that sees the slot in use finds it complete. */
static void register_fd(int fd, int flags, pid_t pid) {
  pthread_mutex_lock(&table_lock);
  fds[fd].pid = pid;
  fds[fd].flags = flags;
  /* 6000, which is 60 seconds at 100 ticks a second. */
  fds[fd].timeout = 60 * 100;
  fds[fd].socket_inode = socket_inode(fd);
  __atomic_store_n(&fds[fd].used, 1, __ATOMIC_RELEASE);
  pthread_mutex_unlock(&table_lock);
}

/* Of the open flags only O_EXCL and O_CLOEXEC affect the connection: the first asks the server for
   the drive alone, the second is set on the socket. All flags are kept in the slot for F_GETFL. */
static int open_node(int flags) {
  unsigned open_flags = (flags & O_EXCL) ? CVD_OPEN_EXCLUSIVE : 0;
  int sock = connect_server(open_flags, (flags & O_CLOEXEC) != 0);
  if (sock < 0) return -1;
  if (sock >= MAX_FDS) {
    RESOLVE(close);
    REAL(close)(sock);
    errno = EMFILE;
    return -1;
  }
  register_fd(sock, flags, getpid());
  if (trace)
    fprintf(stderr, "corvantis-vdrive-preload: open %s flags %#x -> %d\n", node_path, flags, sock);
  return sock;
}

/* A forked child replaces the connection it shares with its parent by one of
 * its own, under the same descriptor number. Called with the entry locked. */
static int own_connection(int fd) {
  pid_t self = getpid();
  if (fds[fd].pid == self) return 0;
  int cloexec = 0;
  RESOLVE(fcntl);
  int fd_flags = REAL(fcntl)(fd, F_GETFD);
  if (fd_flags >= 0) cloexec = (fd_flags & FD_CLOEXEC) != 0;
  int sock = connect_server(CVD_OPEN_INHERITED, 1);
  if (sock < 0) return -1;
  RESOLVE(dup3);
  RESOLVE(close);
  /* dup3 puts the new socket under the old number in one step, so the number is never free for
     another thread to take. It closes only the child's copy; the parent's connection stays open.
     The close-on-exec flag read above is passed on, as dup3 would otherwise clear it. */
  int placed = REAL(dup3)(sock, fd, cloexec ? O_CLOEXEC : 0);
  int error = errno;
  REAL(close)(sock);
  if (placed < 0) {
    errno = error;
    return -1;
  }
  fds[fd].pid = self;
  /* Must follow the exchange of sockets: with the old inode left in place, is_virtual_fd would
     take the descriptor for a reused one and drop it. */
  fds[fd].socket_inode = socket_inode(fd);
  return 0;
}

/* ---- SG_IO ---- */

static int sg_io(int fd, struct sg_io_hdr* h) {
  if (h->interface_id != 'S') {
    errno = ENOSYS;
    return -1;
  }
  /* The length limit protects the memcpy into the fixed cdb array below. Scattered buffers
     (iovec_count) are not supported. */
  if (h->iovec_count != 0 || h->cmd_len == 0 || h->cmd_len > CVD_MAX_CDB || !h->cmdp) {
    errno = EINVAL;
    return -1;
  }
  if (h->dxfer_len > CVD_MAX_DATA) {
    errno = ENOMEM;
    return -1;
  }
  if (h->dxfer_len && !h->dxferp && h->dxfer_direction != SG_DXFER_NONE) {
    errno = EFAULT;
    return -1;
  }
  struct cvd_command_frame frame;
  memset(&frame, 0, sizeof frame);
  frame.magic = CVD_MAGIC_COMMAND;
  frame.cdb_length = h->cmd_len;
  memcpy(frame.cdb, h->cmdp, h->cmd_len);
  switch (h->dxfer_direction) {
    case SG_DXFER_NONE:
      frame.direction = CVD_DIR_NONE;
      break;
    case SG_DXFER_TO_DEV:
      frame.direction = CVD_DIR_OUT;
      frame.data_out_length = h->dxfer_len;
      break;
    /* Both directions are sent as a read with dxfer_len as the most the drive may return; for
       SG_DXFER_TO_FROM_DEV the bytes already in the buffer are not sent. */
    case SG_DXFER_FROM_DEV:
    case SG_DXFER_TO_FROM_DEV:
      frame.direction = CVD_DIR_IN;
      frame.allocation_length = h->dxfer_len;
      break;
    default:
      errno = EINVAL;
      return -1;
  }
  /* A direction without data is no transfer. A command given as SG_DXFER_FROM_DEV with length 0
     goes out as CVD_DIR_NONE. */
  if (frame.direction != CVD_DIR_NONE && h->dxfer_len == 0) frame.direction = CVD_DIR_NONE;
  frame.timeout_ms = h->timeout;

  struct cvd_reply_frame reply;
  int failed = 0;
  /* Held from the first byte sent to the last byte received, because a second thread's frame in
     between would mix up the stream. It also covers own_connection, so that two threads of a
     forked child do not both replace the socket. */
  pthread_mutex_lock(&fds[fd].lock);
  if (own_connection(fd) != 0) {
    failed = errno ? errno : EIO;
  } else if (write_full(fd, &frame, sizeof frame) != 0 ||
             (frame.data_out_length && write_full(fd, h->dxferp, frame.data_out_length) != 0) ||
             read_full(fd, &reply, sizeof reply) != 0 || reply.magic != CVD_MAGIC_REPLY ||
             reply.data_in_length > frame.allocation_length ||
             (reply.data_in_length && read_full(fd, h->dxferp, reply.data_in_length) != 0)) {
    say("the connection to the virtual drive server broke");
    failed = EIO;
  }
  pthread_mutex_unlock(&fds[fd].lock);
  if (failed) {
    errno = failed;
    return -1;
  }
  if (reply.system_error) {
    errno = reply.system_error;
    return -1;
  }
  unsigned sense_length = reply.sense_length < CVD_MAX_SENSE ? reply.sense_length : CVD_MAX_SENSE;
  /* Cut twice, to what a frame holds and to what the caller has room for. With 14 sense bytes and
     an mx_sb_len of 8, 8 are copied and sb_len_wr says 8. */
  if (sense_length > h->mx_sb_len) sense_length = h->mx_sb_len;
  if (sense_length && h->sbp) memcpy(h->sbp, reply.sense, sense_length);
  h->sb_len_wr = (unsigned char)(h->sbp ? sense_length : 0);
  h->status = (unsigned char)reply.scsi_status;
  /* The older form of the status, shifted right by one bit: CHECK CONDITION, 0x02, becomes 1. */
  h->masked_status = (unsigned char)((reply.scsi_status >> 1) & 0x7F);
  h->msg_status = 0;
  h->host_status = (unsigned short)reply.host_status;
  /* Follows the length the server sent, not the cut one, so the caller learns that there was sense
     data even if it gave no buffer for it. */
  h->driver_status = (unsigned short)(reply.sense_length ? 0x08 /* DRIVER_SENSE */ : 0);
  h->resid = (int)reply.resid;
  h->duration = reply.duration_ms;
  h->info = (h->status || h->host_status || h->driver_status) ? SG_INFO_CHECK : SG_INFO_OK;
  if (trace)
    fprintf(stderr,
            "corvantis-vdrive-preload: SG_IO %02X -> status %u sense %X/%02X/%02X resid %d\n",
            frame.cdb[0], reply.scsi_status, reply.sense[2] & 0x0F, reply.sense[12],
            reply.sense[13], h->resid);
  return 0;
}

/* Only SG_IO reaches the server; the other requests are answered here from the slot, the node
   number or fixed values. The caller has already made sure that fd is a node descriptor. */
static int virtual_ioctl(int fd, unsigned long request, void* arg) {
  switch (request) {
    case SG_IO:
      return sg_io(fd, arg);
    case SG_GET_VERSION_NUM:
      *(int*)arg = 30536;
      return 0;
    case SG_GET_SCSI_ID: {
      struct sg_scsi_id* id = arg;
      memset(id, 0, sizeof *id);
      id->host_no = FAKE_HOST;
      id->scsi_id = (int)node_number;
      id->scsi_type = TYPE_ROM;
      id->h_cmd_per_lun = 1;
      id->d_queue_depth = 1;
      return 0;
    }
    case SCSI_IOCTL_GET_BUS_NUMBER:
      *(int*)arg = FAKE_HOST;
      return 0;
    case SCSI_IOCTL_GET_IDLUN: {
      int* idlun = arg; /* dev_id: target | lun << 8 | channel << 16 | host << 24 */
      /* Lun and channel are 0, so only two parts remain: node 7 on host 7 gives 0x07000007. */
      idlun[0] = (int)(node_number & 0xFF) | (FAKE_HOST << 24);
      idlun[1] = FAKE_HOST;
      return 0;
    }
    case SG_EMULATED_HOST:
      *(int*)arg = 0;
      return 0;
    case SG_SET_TIMEOUT:
      fds[fd].timeout = *(int*)arg;
      return 0;
    /* The sg interface hands this value back as the result of ioctl itself, not through the
       argument. */
    case SG_GET_TIMEOUT:
      return fds[fd].timeout;
    case SG_GET_RESERVED_SIZE:
      *(int*)arg = 65536;
      return 0;
    /* Accepted without effect: SG_GET_RESERVED_SIZE goes on answering 65536, and the limit on a
       transfer is CVD_MAX_DATA in sg_io. */
    case SG_SET_RESERVED_SIZE:
      return 0;
    case HDIO_GET_IDENTITY_REQUEST: /* not an ATA disk */
      errno = EINVAL;
      return -1;
    default:
      if (trace) fprintf(stderr, "corvantis-vdrive-preload: ioctl %#lx not known\n", request);
      /* ENOTTY is the usual answer of a driver to a request it does not have, so programs that
         probe for features carry on. */
      errno = ENOTTY;
      return -1;
  }
}

/* ---- the intercepted calls ---- */

static int mode_arg_needed(int flags) {
  /* O_TMPFILE contains the bit of O_DIRECTORY, so it is compared as a whole; a plain & test would
     take an ordinary open of a folder for one that carries a mode. */
  return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE;
}

/* The optional third argument of open: the mode of a file it creates. */
#define TAKE_MODE(flags)        \
  mode_t mode = 0;              \
  if (mode_arg_needed(flags)) { \
    va_list ap;                 \
    va_start(ap, flags);        \
    mode = va_arg(ap, mode_t);  \
    va_end(ap);                 \
  }

/* Expects parameters named path and flags in the function that uses it. The node is tested before
   the C library is asked, which would fail as the path does not exist. */
#define OPEN_BODY(realname, ...)              \
  if (is_node(path)) return open_node(flags); \
  RESOLVE(realname);                          \
  return REAL(realname)(__VA_ARGS__)

PUBLIC int open(const char* path, int flags, ...) {
  TAKE_MODE(flags);
  OPEN_BODY(open, path, flags, mode);
}

PUBLIC int open64(const char* path, int flags, ...) {
  TAKE_MODE(flags);
  OPEN_BODY(open64, path, flags, mode);
}

PUBLIC int openat(int dirfd, const char* path, int flags, ...) {
  TAKE_MODE(flags);
  OPEN_BODY(openat, dirfd, path, flags, mode);
}

PUBLIC int openat64(int dirfd, const char* path, int flags, ...) {
  TAKE_MODE(flags);
  OPEN_BODY(openat64, dirfd, path, flags, mode);
}

/* Programs built with _FORTIFY_SOURCE call these __..._2 names when the flags are not known at
   compile time. They take no mode argument, so TAKE_MODE is not needed. */
PUBLIC int __open_2(const char* path, int flags) {
  OPEN_BODY(__open_2, path, flags);
}
PUBLIC int __open64_2(const char* path, int flags) {
  OPEN_BODY(__open64_2, path, flags);
}
PUBLIC int __openat_2(int dirfd, const char* path, int flags) {
  OPEN_BODY(__openat_2, dirfd, path, flags);
}
PUBLIC int __openat64_2(int dirfd, const char* path, int flags) {
  OPEN_BODY(__openat64_2, dirfd, path, flags);
}

/* Closing the node is over when the server has let the drive go (and saved
 * what it keeps), as a close of a device is over when the device is released.
 * A forked child that never took its own connection leaves its parent's alone. */
static void finish_connection(int fd) {
  /* Ends the sending side, which tells the server that no more commands follow. shutdown acts on
     the connection and not just on this descriptor, so calling it in a forked child that still
     shares the socket would cut off the parent. */
  if (shutdown(fd, SHUT_WR) != 0) return;
  char rest[64];
  struct pollfd wait = {fd, POLLIN, 0};
  /* Throws away what still arrives until the server closes its end and recv returns 0. Each wait
     is limited to 10 seconds, so a server that hangs cannot block close for good. */
  while (poll(&wait, 1, 10000) > 0 && recv(fd, rest, sizeof rest, 0) > 0) {
  }
}

PUBLIC int close(int fd) {
  if (is_virtual_fd(fd)) {
    pthread_mutex_lock(&table_lock);
    /* Cleared before the real close: once the number is free another thread may be given it, and a
       slot cleared later could be that thread's new one. */
    __atomic_store_n(&fds[fd].used, 0, __ATOMIC_RELEASE);
    const int owner = fds[fd].pid == getpid();
    pthread_mutex_unlock(&table_lock);
    if (owner) finish_connection(fd);
    if (trace) fprintf(stderr, "corvantis-vdrive-preload: close %d\n", fd);
  }
  RESOLVE(close);
  return REAL(close)(fd);
}

/* A copy of a node descriptor is a connection of its own (the server keeps no
 * per-descriptor state), so two threads on the two copies never share a stream. */
static int duplicate_node(int oldfd, int newfd, int cloexec) {
  int flags = fds[oldfd].flags;
  int sock = connect_server(CVD_OPEN_INHERITED, cloexec);
  if (sock < 0) return -1;
  int target = sock;
  /* socket may itself have returned newfd if that number was free; the connection is then already
     in place, and moving and closing it would destroy it. */
  if (newfd >= 0 && newfd != sock) {
    /* Goes through this library's close, so that the connection being replaced is finished with
       its server and not merely overwritten. */
    if (is_virtual_fd(newfd)) close(newfd);
    RESOLVE(dup3);
    target = REAL(dup3)(sock, newfd, cloexec ? O_CLOEXEC : 0);
    int error = errno;
    REAL(close)(sock);
    if (target < 0) {
      errno = error;
      return -1;
    }
  }
  if (target >= MAX_FDS) {
    REAL(close)(target);
    errno = EMFILE;
    return -1;
  }
  register_fd(target, flags, getpid());
  return target;
}

PUBLIC int dup(int fd) {
  if (is_virtual_fd(fd)) return duplicate_node(fd, -1, 0);
  RESOLVE(dup);
  return REAL(dup)(fd);
}

PUBLIC int dup2(int oldfd, int newfd) {
  /* With equal numbers dup2 has nothing to do and returns the number; opening a second connection
     would needlessly replace the first. */
  if (is_virtual_fd(oldfd)) return oldfd == newfd ? newfd : duplicate_node(oldfd, newfd, 0);
  /* The C library is about to put another file under this number, so the slot has to stop claiming
     it. */
  if (is_virtual_fd(newfd)) __atomic_store_n(&fds[newfd].used, 0, __ATOMIC_RELEASE);
  RESOLVE(dup2);
  return REAL(dup2)(oldfd, newfd);
}

PUBLIC int dup3(int oldfd, int newfd, int flags) {
  /* Equal numbers are an error for dup3, unlike dup2. That case goes to the C library, which
     reports EINVAL, and the slot is left as it is. */
  if (is_virtual_fd(oldfd) && oldfd != newfd)
    return duplicate_node(oldfd, newfd, (flags & O_CLOEXEC) != 0);
  if (is_virtual_fd(newfd) && oldfd != newfd)
    __atomic_store_n(&fds[newfd].used, 0, __ATOMIC_RELEASE);
  RESOLVE(dup3);
  return REAL(dup3)(oldfd, newfd, flags);
}

PUBLIC int ioctl(int fd, unsigned long request, ...) {
  va_list ap;
  va_start(ap, request);
  /* Read as a pointer whatever the request; requests that take no argument ignore the value. */
  void* arg = va_arg(ap, void*);
  va_end(ap);
  if (is_virtual_fd(fd)) return virtual_ioctl(fd, request, arg);
  RESOLVE(ioctl);
  return REAL(ioctl)(fd, request, arg);
}

static int virtual_fcntl(int fd, int cmd, void* arg) {
  switch (cmd) {
    case F_SETLK:
    case F_SETLKW:
    case F_OFD_SETLK:
    case F_OFD_SETLKW:
    case F_SETOWN:
    case F_SETSIG:
      return 0; /* the lock is granted; no signals are ever raised */
    case F_GETLK:
    case F_OFD_GETLK:
      ((struct flock*)arg)->l_type = F_UNLCK;
      return 0;
    case F_GETOWN:
      return 0;
    case F_GETFL:
      /* Flags that matter only while opening are taken out, as the kernel does not report them
         either: O_RDWR | O_EXCL | O_CLOEXEC comes back as O_RDWR. */
      return fds[fd].flags & ~(O_CREAT | O_EXCL | O_NOCTTY | O_TRUNC | O_CLOEXEC);
    case F_SETFL:
      /* Only these three bits can change; the access mode from the open is kept. The change is
         recorded in the slot alone and the socket stays blocking, which read_full and write_full
         rely on, as they treat EAGAIN as a broken connection. */
      fds[fd].flags = (fds[fd].flags & ~(O_NONBLOCK | O_APPEND | O_ASYNC)) |
                      ((int)(long)arg & (O_NONBLOCK | O_APPEND | O_ASYNC));
      return 0;
    case F_DUPFD:
    case F_DUPFD_CLOEXEC: {
      /* The lowest free number at or above the argument. */
      RESOLVE(fcntl);
      /* An ordinary copy of the socket is made just to let the system pick and reserve the number;
         duplicate_node then puts a connection of its own in its place. */
      int placeholder = REAL(fcntl)(fd, cmd, arg);
      if (placeholder < 0) return -1;
      return duplicate_node(fd, placeholder, cmd == F_DUPFD_CLOEXEC);
    }
    default:
      /* The rest acts on the socket itself, including F_GETFD and F_SETFD, so close-on-exec is the
         socket's real flag; own_connection reads it from there. */
      RESOLVE(fcntl);
      return REAL(fcntl)(fd, cmd, arg);
  }
}

/* The third argument of fcntl is an integer or a pointer, as the command says;
 * both travel as one register-sized value. */
#define FCNTL_BODY(realname)                                 \
  va_list ap;                                                \
  va_start(ap, cmd);                                         \
  void* arg = va_arg(ap, void*);                             \
  va_end(ap);                                                \
  if (is_virtual_fd(fd)) return virtual_fcntl(fd, cmd, arg); \
  RESOLVE(realname);                                         \
  return REAL(realname)(fd, cmd, arg)

PUBLIC int fcntl(int fd, int cmd, ...) {
  FCNTL_BODY(fcntl);
}

PUBLIC int fcntl64(int fd, int cmd, ...) {
  FCNTL_BODY(fcntl64);
}

PUBLIC ssize_t readlink(const char* path, char* buffer, size_t size) {
  if (is_node(path)) {
    /* EINVAL is the standard answer for a path that exists but is not a link; the C library would
       say ENOENT and the node would seem to be missing. */
    errno = EINVAL; /* not a link */
    return -1;
  }
  RESOLVE(readlink);
  return REAL(readlink)(path, buffer, size);
}

PUBLIC ssize_t readlinkat(int dirfd, const char* path, char* buffer, size_t size) {
  if (is_node_at(dirfd, path)) {
    errno = EINVAL;
    return -1;
  }
  RESOLVE(readlinkat);
  return REAL(readlinkat)(dirfd, path, buffer, size);
}

PUBLIC char* realpath(const char* path, char* resolved) {
  if (is_node(path)) {
    /* The node's path is its own resolved form, so a later open of the result still matches in
       is_node. Without a buffer the result is allocated and the caller frees it, as with the real
       function. */
    if (resolved) return strcpy(resolved, node_path);
    return strdup(node_path);
  }
  RESOLVE(realpath);
  return REAL(realpath)(path, resolved);
}

/* Any access asked for is granted, whatever mode says. The server's verdict comes only when the
   node is opened. */
#define ACCESS_BODY(realname, ...) \
  if (is_node(path)) return 0;     \
  RESOLVE(realname);               \
  return REAL(realname)(__VA_ARGS__)

PUBLIC int access(const char* path, int mode) {
  ACCESS_BODY(access, path, mode);
}
PUBLIC int eaccess(const char* path, int mode) {
  ACCESS_BODY(eaccess, path, mode);
}
PUBLIC int euidaccess(const char* path, int mode) {
  ACCESS_BODY(euidaccess, path, mode);
}
PUBLIC int faccessat(int dirfd, const char* path, int mode, int flags) {
  ACCESS_BODY(faccessat, dirfd, path, mode, flags);
}

/* The stat family: the current names and the versioned ones older programs use. */
#define STAT_BODY(is_ours, filler, realname, ...) \
  if (is_ours) {                                  \
    filler(buf);                                  \
    return 0;                                     \
  }                                               \
  RESOLVE(realname);                              \
  return REAL(realname)(__VA_ARGS__)

PUBLIC int stat(const char* path, struct stat* buf) {
  STAT_BODY(is_node(path), fill_stat, stat, path, buf);
}
PUBLIC int lstat(const char* path, struct stat* buf) {
  STAT_BODY(is_node(path), fill_stat, lstat, path, buf);
}
/* The descriptor is really a socket; without this wrapper a program checking what it has opened
   would see S_IFSOCK instead of a device. */
PUBLIC int fstat(int fd, struct stat* buf) {
  STAT_BODY(is_virtual_fd(fd), fill_stat, fstat, fd, buf);
}
PUBLIC int stat64(const char* path, struct stat64* buf) {
  STAT_BODY(is_node(path), fill_stat64, stat64, path, buf);
}
PUBLIC int lstat64(const char* path, struct stat64* buf) {
  STAT_BODY(is_node(path), fill_stat64, lstat64, path, buf);
}
PUBLIC int fstat64(int fd, struct stat64* buf) {
  STAT_BODY(is_virtual_fd(fd), fill_stat64, fstat64, fd, buf);
}

/* Declared here because the system headers may not offer these names, which are kept for programs
   linked against older C libraries. */
int __xstat(int version, const char* path, struct stat* buf);
int __lxstat(int version, const char* path, struct stat* buf);
int __fxstat(int version, int fd, struct stat* buf);
int __xstat64(int version, const char* path, struct stat64* buf);
int __lxstat64(int version, const char* path, struct stat64* buf);
int __fxstat64(int version, int fd, struct stat64* buf);
int __fxstatat(int version, int dirfd, const char* path, struct stat* buf, int flags);
int __fxstatat64(int version, int dirfd, const char* path, struct stat64* buf, int flags);

/* The version selects the layout of struct stat in the C library. It is passed on for other paths
   and not looked at for the node. */
PUBLIC int __xstat(int version, const char* path, struct stat* buf) {
  STAT_BODY(is_node(path), fill_stat, __xstat, version, path, buf);
}
PUBLIC int __lxstat(int version, const char* path, struct stat* buf) {
  STAT_BODY(is_node(path), fill_stat, __lxstat, version, path, buf);
}
PUBLIC int __fxstat(int version, int fd, struct stat* buf) {
  STAT_BODY(is_virtual_fd(fd), fill_stat, __fxstat, version, fd, buf);
}
PUBLIC int __xstat64(int version, const char* path, struct stat64* buf) {
  STAT_BODY(is_node(path), fill_stat64, __xstat64, version, path, buf);
}
PUBLIC int __lxstat64(int version, const char* path, struct stat64* buf) {
  STAT_BODY(is_node(path), fill_stat64, __lxstat64, version, path, buf);
}
PUBLIC int __fxstat64(int version, int fd, struct stat64* buf) {
  STAT_BODY(is_virtual_fd(fd), fill_stat64, __fxstat64, version, fd, buf);
}

static int at_is_node(int dirfd, const char* path, int flags) {
  if (is_node_at(dirfd, path)) return 1;
  /* With AT_EMPTY_PATH and an empty path the call is about dirfd itself, so it is answered like
     fstat. Without that flag an empty path is left to the C library. */
  return (flags & AT_EMPTY_PATH) && path && !*path && is_virtual_fd(dirfd);
}

PUBLIC int fstatat(int dirfd, const char* path, struct stat* buf, int flags) {
  STAT_BODY(at_is_node(dirfd, path, flags), fill_stat, fstatat, dirfd, path, buf, flags);
}
PUBLIC int fstatat64(int dirfd, const char* path, struct stat64* buf, int flags) {
  STAT_BODY(at_is_node(dirfd, path, flags), fill_stat64, fstatat64, dirfd, path, buf, flags);
}
PUBLIC int __fxstatat(int version, int dirfd, const char* path, struct stat* buf, int flags) {
  STAT_BODY(at_is_node(dirfd, path, flags), fill_stat, __fxstatat, version, dirfd, path, buf,
            flags);
}
PUBLIC int __fxstatat64(int version, int dirfd, const char* path, struct stat64* buf, int flags) {
  STAT_BODY(at_is_node(dirfd, path, flags), fill_stat64, __fxstatat64, version, dirfd, path, buf,
            flags);
}
PUBLIC int statx(int dirfd, const char* path, int flags, unsigned mask, struct statx* buf) {
  STAT_BODY(at_is_node(dirfd, path, flags), fill_statx, statx, dirfd, path, flags, mask, buf);
}

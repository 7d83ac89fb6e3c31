/* Talks to a served virtual drive the way a Linux burning program talks to a
 * SCSI generic node, through the preload library: run it with LD_PRELOAD and
 * CORVANTIS_VDRIVE_NODE=/dev/sr77 against `corvantis-vdrive serve dvdr`.
 * Prints one line per failed check and exits 1 when any failed. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <scsi/scsi.h>
#include <scsi/sg.h>
#include <stdio.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

static int failures;

#define CHECK(condition, ...)                    \
  do {                                           \
    if (!(condition)) {                          \
      fprintf(stderr, "FAILED: " __VA_ARGS__);   \
      fprintf(stderr, " (line %d)\n", __LINE__); \
      ++failures;                                \
    }                                            \
  } while (0)

static const char* node = "/dev/sr77";

/* One SG_IO command; returns the ioctl's result. */
static int sg_command(int fd, const unsigned char* cdb, unsigned char cdb_length, int direction,
                      unsigned char* data, unsigned length, struct sg_io_hdr* h,
                      unsigned char* sense) {
  memset(h, 0, sizeof *h);
  h->interface_id = 'S';
  h->cmdp = (unsigned char*)cdb;
  h->cmd_len = cdb_length;
  h->dxfer_direction = direction;
  h->dxferp = data;
  h->dxfer_len = length;
  h->sbp = sense;
  h->mx_sb_len = 32;
  h->timeout = 20000;
  return ioctl(fd, SG_IO, h);
}

/* INQUIRY with room for 128 bytes: the drive answers 96, its vendor "CORVANT ". */
static int inquiry_ok(int fd) {
  static const unsigned char cdb[6] = {0x12, 0, 0, 0, 0x80, 0};
  unsigned char data[128];
  unsigned char sense[32];
  struct sg_io_hdr h;
  memset(data, 0xEE, sizeof data);
  if (sg_command(fd, cdb, 6, SG_DXFER_FROM_DEV, data, sizeof data, &h, sense) != 0) return 0;
  return h.status == 0 && h.info == SG_INFO_OK && h.resid == 32 && h.sb_len_wr == 0 &&
         memcmp(data + 8, "CORVANT ", 8) == 0 && data[96] == 0xEE;
}

static void* inquiries(void* arg) {
  int fd = *(int*)arg;
  long bad = 0;
  for (int i = 0; i < 100; ++i)
    if (!inquiry_ok(fd)) ++bad;
  return (void*)bad;
}

static void check_stat(void) {
  struct stat st;
  CHECK(stat(node, &st) == 0, "stat of the node");
  CHECK(S_ISBLK(st.st_mode), "the node is a block device");
  CHECK(major(st.st_rdev) == 11 && minor(st.st_rdev) == 77, "device 11:77, got %u:%u",
        major(st.st_rdev), minor(st.st_rdev));
  CHECK(lstat(node, &st) == 0 && S_ISBLK(st.st_mode), "lstat of the node");
  struct statx sx;
  CHECK(statx(AT_FDCWD, node, 0, STATX_BASIC_STATS, &sx) == 0 && sx.stx_rdev_major == 11 &&
            sx.stx_rdev_minor == 77,
        "statx of the node");
  /* The versioned stat older programs call. */
  int (*xstat)(int, const char*, struct stat*);
  void* symbol = dlsym(RTLD_DEFAULT, "__xstat");
  memcpy(&xstat, &symbol, sizeof symbol);
  CHECK(xstat && xstat(1, node, &st) == 0 && S_ISBLK(st.st_mode), "__xstat of the node");
  char link[64];
  errno = 0;
  CHECK(readlink(node, link, sizeof link) == -1 && errno == EINVAL, "readlink: not a link");
  CHECK(stat("/dev/sr76", &st) == -1 && errno == ENOENT, "other nodes are untouched");
}

static void check_ioctls(int fd) {
  struct stat st;
  CHECK(fstat(fd, &st) == 0 && S_ISBLK(st.st_mode) && minor(st.st_rdev) == 77, "fstat");
  struct flock lock;
  memset(&lock, 0, sizeof lock);
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  CHECK(fcntl(fd, F_SETLK, &lock) == 0, "fcntl F_SETLK");
  CHECK(fcntl(fd, F_SETOWN, getpid()) == 0, "fcntl F_SETOWN");
  CHECK((fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDWR, "fcntl F_GETFL");
  struct sg_scsi_id id;
  CHECK(ioctl(fd, SG_GET_SCSI_ID, &id) == 0 && id.scsi_type == TYPE_ROM && id.scsi_id == 77,
        "SG_GET_SCSI_ID: a CD/DVD unit, target 77");
  int bus = -1;
  CHECK(ioctl(fd, SCSI_IOCTL_GET_BUS_NUMBER, &bus) == 0 && bus == 7, "bus number 7");
  int idlun[2] = {0, 0};
  CHECK(ioctl(fd, SCSI_IOCTL_GET_IDLUN, idlun) == 0 && idlun[0] == 0x0700004D,
        "IDLUN host 7 target 77, got %#x", idlun[0]);
  int version = 0;
  CHECK(ioctl(fd, SG_GET_VERSION_NUM, &version) == 0 && version >= 30000, "sg version");
  unsigned short identity[256];
  errno = 0;
  CHECK(ioctl(fd, 0x030d /* HDIO_GET_IDENTITY */, identity) == -1 && errno == EINVAL,
        "HDIO_GET_IDENTITY: not an ATA disk");
}

static void check_commands(int fd) {
  CHECK(inquiry_ok(fd), "INQUIRY data, status and residue");

  unsigned char sense[32];
  struct sg_io_hdr h;
  static const unsigned char tur[6] = {0, 0, 0, 0, 0, 0};
  CHECK(sg_command(fd, tur, 6, SG_DXFER_NONE, NULL, 0, &h, sense) == 0 && h.status == 0 &&
            h.info == SG_INFO_OK,
        "TEST UNIT READY");

  /* READ(10) of one block far past the recorded session: check condition. */
  static const unsigned char read10[10] = {0x28, 0, 0x7F, 0xFF, 0xFF, 0x00, 0, 0, 1, 0};
  unsigned char block[2048];
  memset(sense, 0, sizeof sense);
  CHECK(sg_command(fd, read10, 10, SG_DXFER_FROM_DEV, block, sizeof block, &h, sense) == 0,
        "READ(10) past the end reaches the drive");
  CHECK(h.status == 2 && h.masked_status == 1 && h.host_status == 0 && h.driver_status == 8,
        "check condition: status %u masked %u host %u driver %u", h.status, h.masked_status,
        h.host_status, h.driver_status);
  CHECK(
      h.sb_len_wr == 18 && sense[0] == 0x70 && sense[2] == 5 && sense[12] == 0x21 && sense[13] == 0,
      "sense 5/21/00 in 18 bytes, got %u bytes %X/%02X/%02X", h.sb_len_wr, sense[2], sense[12],
      sense[13]);
  CHECK(h.resid == 2048 && (h.info & SG_INFO_OK_MASK) == SG_INFO_CHECK, "resid and info");

  /* A 16-byte command block: the drive does not know it. */
  static const unsigned char read16[16] = {0x88, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0};
  CHECK(sg_command(fd, read16, 16, SG_DXFER_FROM_DEV, block, sizeof block, &h, sense) == 0 &&
            h.status == 2 && sense[2] == 5 && sense[12] == 0x20,
        "READ(16): invalid command operation code");
}

static void check_threads(int fd) {
  pthread_t threads[4];
  for (int i = 0; i < 4; ++i) pthread_create(&threads[i], NULL, inquiries, &fd);
  long bad = 0;
  for (int i = 0; i < 4; ++i) {
    void* result;
    pthread_join(threads[i], &result);
    bad += (long)result;
  }
  CHECK(bad == 0, "%ld of 400 INQUIRYs from four threads went wrong", bad);
}

/* READ(10) of 16 blocks of the recorded session: a long reply. */
static int read_ok(int fd) {
  static const unsigned char cdb[10] = {0x28, 0, 0, 0, 0, 0, 0, 0, 16, 0};
  static unsigned char data[16 * 2048];
  unsigned char sense[32];
  struct sg_io_hdr h;
  return sg_command(fd, cdb, 10, SG_DXFER_FROM_DEV, data, sizeof data, &h, sense) == 0 &&
         h.status == 0 && h.resid == 0;
}

static int tur_ok(int fd) {
  static const unsigned char cdb[6] = {0, 0, 0, 0, 0, 0};
  unsigned char sense[32];
  struct sg_io_hdr h;
  return sg_command(fd, cdb, 6, SG_DXFER_NONE, NULL, 0, &h, sense) == 0 && h.status == 0;
}

/* Parent and child talk at the same time on the descriptor they share: long
 * replies in one, empty ones in the other. On one stream they would mix. */
static void check_fork(int fd) {
  int go[2];
  if (pipe(go) != 0) return;
  pid_t child = fork();
  if (child == 0) {
    char c;
    if (read(go[0], &c, 1) != 1) _exit(2);
    for (int i = 0; i < 200; ++i)
      if (!read_ok(fd)) _exit(1);
    _exit(inquiry_ok(fd) ? 0 : 1);
  }
  if (write(go[1], "g", 1) != 1) return;
  int parent_ok = 1;
  for (int i = 0; i < 1000 && parent_ok; ++i) parent_ok = tur_ok(fd);
  int status = 0;
  waitpid(child, &status, 0);
  close(go[0]);
  close(go[1]);
  CHECK(WIFEXITED(status) && WEXITSTATUS(status) == 0, "the forked child's commands");
  CHECK(parent_ok && inquiry_ok(fd), "the parent's commands beside the child's");
}

int main(void) {
  check_stat();
  int fd = open(node, O_RDWR | O_EXCL | O_NONBLOCK);
  CHECK(fd >= 0, "open O_RDWR|O_EXCL|O_NONBLOCK: %s", strerror(errno));
  if (fd < 0) return 1;
  errno = 0;
  CHECK(open(node, O_RDWR | O_EXCL | O_NONBLOCK) == -1 && errno == EBUSY,
        "a second exclusive open is busy");
  int shared = open(node, O_RDONLY | O_NONBLOCK);
  CHECK(shared >= 0 && inquiry_ok(shared), "a shared open works beside the exclusive one");
  close(shared);
  check_ioctls(fd);
  check_commands(fd);
  check_threads(fd);
  check_fork(fd);
  int copy = dup(fd);
  CHECK(copy >= 0 && inquiry_ok(copy) && inquiry_ok(fd), "a duplicated descriptor works");
  close(copy);
  /* Closed behind the library's back and the number reused: not the node. */
  int stray = open(node, O_RDONLY | O_NONBLOCK);
  syscall(SYS_close, stray);
  int other = open("/dev/null", O_RDONLY);
  struct stat st;
  CHECK(other == stray && fstat(other, &st) == 0 && S_ISCHR(st.st_mode) && major(st.st_rdev) == 1,
        "a reused descriptor number is no longer the node");
  close(other);

  /* A close is over when the drive is free again. */
  int reopened = 0;
  for (int i = 0; i < 200; ++i) {
    close(fd);
    fd = open(node, O_RDWR | O_EXCL | O_NONBLOCK);
    if (fd < 0) break;
    ++reopened;
  }
  CHECK(reopened == 200, "exclusive open right after close, %d times of 200: %s", reopened,
        strerror(errno));
  if (fd >= 0) close(fd);
  if (failures == 0) printf("all preload checks passed\n");
  return failures ? 1 : 0;
}

/* The frames a virtual drive server and its clients exchange over a local
 * stream socket. Plain C, so that the preload library (C, no C++ runtime) and
 * the server (C++) share one definition. Both ends run on the same machine:
 * fields are in the machine's own byte order.
 *
 * A connection starts with one open frame (the client's open flags); the server
 * answers with a reply frame whose `system_error` is 0 when the open is granted
 * (EBUSY when another connection holds the drive exclusively). Then each command
 * frame, followed by `data_out_length` bytes, gets one reply frame followed by
 * `data_in_length` bytes. */
#ifndef CORVANTIS_VDRIVE_WIRE_H
#define CORVANTIS_VDRIVE_WIRE_H

#include <stdint.h>

#define CVD_MAGIC_OPEN 0x4F445643u    /* "CVDO" */
#define CVD_MAGIC_COMMAND 0x43445643u /* "CVDC" */
#define CVD_MAGIC_REPLY 0x52445643u   /* "CVDR" */

#define CVD_MAX_CDB 16
#define CVD_MAX_SENSE 32
/* Largest data phase one command may carry either way (as the sg driver's
 * default reserve allows far less, no MMC client sends more). */
#define CVD_MAX_DATA (16u * 1024u * 1024u)

/* Open flags. */
#define CVD_OPEN_EXCLUSIVE 1u /* O_EXCL: nobody else may hold the drive */
#define CVD_OPEN_INHERITED 2u /* a forked child takes over its parent's open */

/* Data direction of a command. */
#define CVD_DIR_NONE 0u
#define CVD_DIR_OUT 1u /* host to drive */
#define CVD_DIR_IN 2u  /* drive to host */

/* Host status values, as the Linux SCSI mid layer reports them. */
#define CVD_HOST_OK 0u
#define CVD_HOST_TIME_OUT 3u
#define CVD_HOST_ERROR 7u

struct cvd_open_frame {
  uint32_t magic; /* CVD_MAGIC_OPEN */
  uint32_t flags; /* CVD_OPEN_* */
};

struct cvd_command_frame {
  uint32_t magic; /* CVD_MAGIC_COMMAND */
  uint32_t cdb_length;
  uint8_t cdb[CVD_MAX_CDB];
  uint32_t direction; /* CVD_DIR_* */
  uint32_t data_out_length;
  uint32_t allocation_length; /* data-in bytes the host has room for */
  uint32_t timeout_ms;
};

struct cvd_reply_frame {
  uint32_t magic;        /* CVD_MAGIC_REPLY */
  int32_t system_error;  /* errno the system call fails with, 0 when it reached the drive */
  uint32_t scsi_status;  /* 0 good, 2 check condition */
  uint32_t host_status;  /* CVD_HOST_* */
  uint32_t sense_length; /* valid bytes of `sense` */
  uint8_t sense[CVD_MAX_SENSE];
  uint32_t data_in_length; /* bytes that follow the frame */
  uint32_t resid;          /* requested minus transferred bytes */
  uint32_t duration_ms;
};

#endif /* CORVANTIS_VDRIVE_WIRE_H */

// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

/* A folder seen through a disk that takes its time: a FUSE file system that passes every
 * operation on to SOURCE and adds DELAY_MS to each open, create, write, fsync, rename and
 * unlink, as a network home or a disk woken from sleep does. It stays in the foreground
 * until it is ended or the mount point is unmounted.
 *   slow-disk SOURCE MOUNTPOINT DELAY_MS */
#define FUSE_USE_VERSION 31
#define _GNU_SOURCE
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <fuse.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

// Serves a mounted folder through libfuse: each callback either turns the path it gets into one
// below the source folder or uses an already open descriptor, makes the matching system call and
// returns its result, with failures as a negative errno. Opening or creating a file stores the
// descriptor in fi->fh, where reads, writes and syncs find it until release closes it. The source
// path and the delay are set before fuse_main starts and only read afterwards, so callbacks
// running in parallel threads share them without a lock.
static const char* source;
static useconds_t delay_us;

// Holds up only the calling thread, so other requests can go on meanwhile. Callers run it before
// their system call, which leaves errno as that call set it.
static void slow(void) {
    usleep(delay_us);
}

// FUSE paths begin with "/" and count from the mount point, so joining needs no separator: with
// source "/srv/data", "/a/b" becomes "/srv/data/a/b".
static void real(char out[PATH_MAX], const char* path) {
    snprintf(out, PATH_MAX, "%s%s", source, path);
}

static int fs_getattr(const char* path, struct stat* st, struct fuse_file_info* fi) {
    // An open file is asked through its descriptor, which still reaches it after a rename or
    // unlink.
    if (fi)
        return fstat((int)fi->fh, st) == 0 ? 0 : -errno;
    char p[PATH_MAX];
    real(p, path);
    // lstat describes a symbolic link itself, not its target.
    return lstat(p, st) == 0 ? 0 : -errno;
}

static int fs_access(const char* path, int mask) {
    char p[PATH_MAX];
    real(p, path);
    return access(p, mask) == 0 ? 0 : -errno;
}

static int fs_readdir(const char* path, void* buf, fuse_fill_dir_t fill, off_t offset,
                      struct fuse_file_info* fi, enum fuse_readdir_flags flags) {
    (void)offset, (void)fi, (void)flags;
    char p[PATH_MAX];
    real(p, path);
    DIR* dir = opendir(p);
    if (!dir)
        return -errno;
    for (struct dirent* e; (e = readdir(dir));) {
        // The d_type values are the file type bits of st_mode shifted down by 12: DT_DIR, 4,
        // becomes 0x4000, which is S_IFDIR.
        struct stat st = {.st_ino = e->d_ino, .st_mode = (mode_t)e->d_type << 12};
        // Offset 0 for each entry tells libfuse that the whole folder is listed in one call, so
        // the incoming offset can be ignored.
        if (fill(buf, e->d_name, &st, 0, 0))
            break;
    }
    closedir(dir);
    return 0;
}

static int fs_mkdir(const char* path, mode_t mode) {
    char p[PATH_MAX];
    real(p, path);
    return mkdir(p, mode) == 0 ? 0 : -errno;
}

static int fs_unlink(const char* path) {
    slow();
    char p[PATH_MAX];
    real(p, path);
    return unlink(p) == 0 ? 0 : -errno;
}

static int fs_rmdir(const char* path) {
    char p[PATH_MAX];
    real(p, path);
    return rmdir(p) == 0 ? 0 : -errno;
}

static int fs_rename(const char* from, const char* to, unsigned int flags) {
    // Plain rename() cannot honour flags such as RENAME_NOREPLACE, so these requests are refused
    // at once, before the delay.
    if (flags)
        return -EINVAL;
    slow();
    char a[PATH_MAX], b[PATH_MAX];
    real(a, from);
    real(b, to);
    return rename(a, b) == 0 ? 0 : -errno;
}

static int fs_chmod(const char* path, mode_t mode, struct fuse_file_info* fi) {
    if (fi)
        return fchmod((int)fi->fh, mode) == 0 ? 0 : -errno;
    char p[PATH_MAX];
    real(p, path);
    return chmod(p, mode) == 0 ? 0 : -errno;
}

static int fs_truncate(const char* path, off_t size, struct fuse_file_info* fi) {
    if (fi)
        return ftruncate((int)fi->fh, size) == 0 ? 0 : -errno;
    char p[PATH_MAX];
    real(p, path);
    return truncate(p, size) == 0 ? 0 : -errno;
}

static int fs_utimens(const char* path, const struct timespec tv[2], struct fuse_file_info* fi) {
    if (fi)
        return futimens((int)fi->fh, tv) == 0 ? 0 : -errno;
    char p[PATH_MAX];
    real(p, path);
    return utimensat(AT_FDCWD, p, tv, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : -errno;
}

static int fs_create(const char* path, mode_t mode, struct fuse_file_info* fi) {
    slow();
    char p[PATH_MAX];
    real(p, path);
    const int fd = open(p, fi->flags, mode);
    if (fd < 0)
        return -errno;
    // From here the descriptor belongs to the open file, and fs_release must close it.
    fi->fh = (uint64_t)fd;
    return 0;
}

static int fs_open(const char* path, struct fuse_file_info* fi) {
    slow();
    char p[PATH_MAX];
    real(p, path);
    const int fd = open(p, fi->flags);
    if (fd < 0)
        return -errno;
    fi->fh = (uint64_t)fd;
    return 0;
}

static int fs_read(const char* path, char* buf, size_t size, off_t offset,
                   struct fuse_file_info* fi) {
    (void)path;
    // pread takes its own offset and leaves the descriptor's position alone, so parallel reads do
    // not disturb each other; 0 means end of file.
    const ssize_t got = pread((int)fi->fh, buf, size, offset);
    return got < 0 ? -errno : (int)got;
}

static int fs_write(const char* path, const char* buf, size_t size, off_t offset,
                    struct fuse_file_info* fi) {
    (void)path;
    // The delay counts per request, so a large write that the kernel splits pays it several times.
    slow();
    const ssize_t done = pwrite((int)fi->fh, buf, size, offset);
    return done < 0 ? -errno : (int)done;
}

static int fs_statfs(const char* path, struct statvfs* st) {
    char p[PATH_MAX];
    real(p, path);
    return statvfs(p, st) == 0 ? 0 : -errno;
}

static int fs_release(const char* path, struct fuse_file_info* fi) {
    (void)path;
    close((int)fi->fh);
    return 0;
}

static int fs_fsync(const char* path, int datasync, struct fuse_file_info* fi) {
    (void)path;
    slow();
    const int fd = (int)fi->fh;
    return (datasync ? fdatasync(fd) : fsync(fd)) == 0 ? 0 : -errno;
}

static void* fs_init(struct fuse_conn_info* conn, struct fuse_config* cfg) {
    (void)conn;
    /* Every question goes to the file system: nothing is answered from the kernel's
     * caches of names and attributes that the disk would not have been asked for. */
    cfg->entry_timeout = 0;
    cfg->attr_timeout = 0;
    cfg->negative_timeout = 0;
    // File contents still pass through the page cache, so a repeated read may never reach fs_read.
    cfg->direct_io = 0;
    return NULL;
}

// A new callback takes effect only once it is entered here.
static const struct fuse_operations operations = {
    .init = fs_init,
    .getattr = fs_getattr,
    .access = fs_access,
    .readdir = fs_readdir,
    .mkdir = fs_mkdir,
    .unlink = fs_unlink,
    .rmdir = fs_rmdir,
    .rename = fs_rename,
    .chmod = fs_chmod,
    .truncate = fs_truncate,
    .utimens = fs_utimens,
    .create = fs_create,
    .open = fs_open,
    .read = fs_read,
    .write = fs_write,
    .statfs = fs_statfs,
    .release = fs_release,
    .fsync = fs_fsync,
};

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: slow-disk SOURCE MOUNTPOINT DELAY_MS\n");
        return 2;
    }
    source = realpath(argv[1], NULL);
    if (!source) {
        perror("slow-disk: SOURCE");
        return 2;
    }
    // Milliseconds to the microseconds usleep takes: 250 becomes 250000.
    delay_us = (useconds_t)(atoi(argv[3]) * 1000);
    // "-f" keeps the process in the foreground, and default_permissions lets the kernel check
    // access by the mode and owner that fs_getattr reports. The count of 5 passed below leaves out
    // the closing NULL.
    char* args[] = {argv[0], "-f", "-o", "default_permissions", argv[2], NULL};
    return fuse_main(5, args, &operations, NULL);
}

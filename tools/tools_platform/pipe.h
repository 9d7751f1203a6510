// A pipe as two C runtime file descriptors: fds[0] reads what fds[1] writes.
#pragma once

bool OpenPipe(int fds[2]);

// A 32-bit host calls with the C convention and may keep the stack aligned
// to 4 bytes only, and it may pass Eng1 and Eng9 more arguments than they
// take. CallAsHost makes such calls and measures what the callee popped.
#include "win/engine_host.h"

#include "host/reports.h"

// Calls `function` with `count` 32-bit arguments, the stack pointer 4 bytes
// off a 16-byte boundary at the call; *popped receives the bytes the callee
// took off the stack (0 for the C convention).
extern "C" uint32_t CallAsHost(const void* function, const uint32_t* arguments, int count,
                               int* popped);

asm(R"(
  .text
  .globl _CallAsHost
_CallAsHost:
  pushl %ebp
  movl %esp, %ebp
  pushl %ebx
  pushl %esi
  pushl %edi
  movl 16(%ebp), %ecx
  movl 12(%ebp), %esi
  leal 16(,%ecx,4), %eax
  movl %esp, %edx
  subl %eax, %edx
  andl $-16, %edx
  addl $4, %edx
  movl %edx, %esp
  xorl %edi, %edi
1:
  cmpl %ecx, %edi
  jge 2f
  movl (%esi,%edi,4), %eax
  movl %eax, (%esp,%edi,4)
  incl %edi
  jmp 1b
2:
  movl %esp, %ebx
  call *8(%ebp)
  movl %esp, %ecx
  subl %ebx, %ecx
  movl 20(%ebp), %edx
  movl %ecx, (%edx)
  leal -12(%ebp), %esp
  popl %edi
  popl %esi
  popl %ebx
  popl %ebp
  ret
)");

namespace {

uint32_t Word(const void* pointer) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer));
}

TEST_F(EngineHost, CallsWithAFourByteAlignedStackAndExtraArguments) {
  constexpr uint32_t Extra = 0xDEADBEEF;
  int popped = -1;
  const uint32_t eng1[] = {Word(records.pv.data()),
                           Word(records.move.data()),
                           Word(records.depth.data()),
                           Word(records.node.data()),
                           Word(records.settings.data()),
                           16 * 1024,
                           Extra,
                           Extra};
  EXPECT_EQ(CallAsHost(reinterpret_cast<const void*>(api.initialize), eng1, 8, &popped), 0u);
  EXPECT_EQ(popped, 0);

  const std::vector<uint8_t> request =
      Request("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3", FixedDepth(7));
  const uint32_t eng9[] = {Word(request.data()), Extra, Extra};
  EXPECT_NE(CallAsHost(reinterpret_cast<const void*>(api.think), eng9, 3, &popped), 0u);
  EXPECT_EQ(popped, 0);
  EXPECT_GT(LastNodes(), 0);

  EXPECT_EQ(CallAsHost(reinterpret_cast<const void*>(api.shutdown), nullptr, 0, &popped), 1u);
  EXPECT_EQ(popped, 0);
  EXPECT_EQ(api.initialized(), 0);
}

} // namespace

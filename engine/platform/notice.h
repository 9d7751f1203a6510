// The short notice shown while the engine initialises (the tablebases may
// take a moment to register). Initialisation does not depend on it: where no
// notice can be shown, it goes on without one.
#pragma once

using NoticeHandle = void*;

// The notice now on the screen, or nullptr when none could be shown.
NoticeHandle ShowNotice();
// Takes down a notice of ShowNotice; nullptr is ignored.
void CloseNotice(NoticeHandle notice);

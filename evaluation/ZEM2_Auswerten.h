#pragma once
// The evaluation window, for now only its frame: it opens, logs and can be left.
#include "platform/fw.h"

class ZEM2_Auswerten : public fw::Window {
 public:
  static ZEM2_Auswerten& Get() { return fw::ImplicitInstance<ZEM2_Auswerten>(); }

  fw::PushButton* PuPrgEnde = nullptr;

  void PuPrgEnde_Action();

 protected:
  void Layout() override;
  void CreateControls() override;
  void Event_Open() override;
};

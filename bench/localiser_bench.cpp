// Speed of a window's language switch: a window of 200 listed labels over a dictionary of
// 100,000 entries. The first switch looks every label's text up (the capture); later
// switches read the captured entries only. The baseline, measured in the same run, sets
// the 200 captions directly, so the figures are read as ratios to it.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "localiser/Dictionary.h"
#include "localiser/Localiser.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"

namespace {

constexpr int kEntries = 100000;
constexpr int kLabels = 200;

std::string Word(int i) {
  return "Caption number " + std::to_string(i * 7919 % kEntries);
}

// The unit with one registered dictionary of English and French.
struct Unit {
  Unit() {
    StartLocalisationUnit();
    TItemSession& d = *DictionaryRegistry->DictionaryAt(DictionaryRegistry->RegisterFile("bench.lgf"));
    for (const char* name : {"English", "French"}) {
      auto lang = std::make_unique<TLanguage>();
      lang->Name = name;
      lang->Tag = name;
      d.AddLanguage(lang);
    }
    TLanguageWord texts;
    texts.Reset(2);
    for (int i = 0; i < kEntries; ++i) {
      texts.SetStrings(0, "Caption number " + std::to_string(i));
      texts.SetStrings(1, "Legende numero " + std::to_string(i));
      d.AddEntry(texts);
    }
  }
  ~Unit() { ExitLocalisationUnit(); }
};

Unit& TheUnit() {
  static Unit unit;
  return unit;
}

struct Window {
  Window() : form(std::make_unique<controls::TForm>(nullptr)) {
    lr = new TLingora(form.get());
    for (int i = 0; i < kLabels; ++i) {
      auto* l = new controls::TLabel(form.get());
      l->SetName("lbl" + std::to_string(i));
      l->SetCaption(Word(i));
      labels.push_back(l);
      lr->GetListComponents()->Add(l->Name());
    }
    lr->SetFileName("bench.lgf");
  }
  std::unique_ptr<controls::TForm> form;
  TLingora* lr = nullptr;
  std::vector<controls::TLabel*> labels;
};

void BM_SetCaptionsDirectly(benchmark::State& state) {
  TheUnit();
  Window w;
  int round = 0;
  for (auto _ : state) {
    const std::string prefix = (++round % 2) ? "Legende " : "Caption ";
    for (int i = 0; i < kLabels; ++i)
      w.labels[static_cast<size_t>(i)]->SetCaption(prefix + std::to_string(i));
  }
}
BENCHMARK(BM_SetCaptionsDirectly);

void BM_FirstSwitch(benchmark::State& state) {
  TheUnit();
  for (auto _ : state) {
    state.PauseTiming();
    auto w = std::make_unique<Window>();
    state.ResumeTiming();
    w->lr->SetLanguageByIndex(1);
    state.PauseTiming();
    w.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstSwitch);

void BM_LaterSwitch(benchmark::State& state) {
  TheUnit();
  Window w;
  w.lr->SetLanguageByIndex(1);
  int round = 0;
  for (auto _ : state) w.lr->SetLanguageByIndex(++round % 2);
}
BENCHMARK(BM_LaterSwitch);

}  // namespace

BENCHMARK_MAIN();

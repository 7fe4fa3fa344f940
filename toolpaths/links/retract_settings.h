#pragma once
// The process-wide retract settings that retract links read: the retract mode, the minimum
// retract height with its increment, and the clearance plane. Generators set them before they
// write links and put them back afterwards (RetractSettingsSaver).
struct RetractSettings {
  int mode = 1;  // non-zero: links come down to the minimum retract height or just above
  double minRetract = 0.0;
  double increment = 0.0;
  double clearance = 0.0;
};

void SetRetractMode(int mode);
int GetRetractMode();
void SetRetractHeights(double minimum, double increment);
double GetMinRetract();
double GetRetractIncrement();
void SetClearanceZ(double z);
double GetClearanceZ();

// The whole state at once, for saving and restoring around a piece of work.
RetractSettings GetRetractSettings();
void SetRetractSettings(const RetractSettings& s);

// Keeps the settings as they were at construction and puts them back when it goes, on every
// exit.
class RetractSettingsSaver {
 public:
  RetractSettingsSaver() : saved_(GetRetractSettings()) {}
  ~RetractSettingsSaver() { SetRetractSettings(saved_); }
  RetractSettingsSaver(const RetractSettingsSaver&) = delete;
  RetractSettingsSaver& operator=(const RetractSettingsSaver&) = delete;

 private:
  RetractSettings saved_;
};

#pragma once
// The shell's window set-ups, the geometry window's click tests and the interrogation of picked
// entities into dialog fields, wired into the toolkit, the utility windows and the start-up.
void WireShellWindowSetups();

#pragma once

// Registers every type that the engine's workers hand across threads in
// queued signals. Called once by the start-up sequence, before any
// connection is made.
void registerEngineTypes();

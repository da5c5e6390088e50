#pragma once

// The connections between the pages and the MPD command worker, made by the
// main window and by the tests that run a page against a real MPD. The
// worker lives in its own thread: requests go out queued, status and lists
// come in queued.

class CCategoryView;
class CMPDCommunication;
class CPlayList;
class CPlayUI;
class PlaylistTableModel;

// Status, current song, transport, seek, play modes, volume and the UPnP
// renderer's uri; the current song's id to the queue model (when given).
void wireNowPlaying(CPlayUI* page, CMPDCommunication* worker, PlaylistTableModel* queue);

// Folder listings and folder play to the browser's model, folder requests,
// queue loading and the database refreshes to the worker.
void wireBrowser(CCategoryView* page, CMPDCommunication* worker);

// The queue list to the queue model; the page's queue requests to the worker.
void wireQueuePage(CPlayList* page, PlaylistTableModel* queue, CMPDCommunication* worker);

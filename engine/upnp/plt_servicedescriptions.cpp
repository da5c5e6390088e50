/*
 * Builds the tables of the three renderer services and writes any of them out as an SCPD document.
 * Small helpers fill the positional fields of variables and arguments, and one make function per
 * service puts them together. Each table is made on the first call of its accessor and then shared
 * by reference for the life of the process. An argument names its state variable by text, so the
 * two lists of a service must agree: that name leads to the type, the limits and the value behind
 * the argument.
 */
#include "engine/upnp/plt_servicedescriptions.h"

#include "engine/upnp/plt_xml.h"

#include <deque>

namespace {
const unsigned kAvtInvalidInstanceId = 718;
const unsigned kRcsInvalidInstanceId = 702;
// ConnectionManager actions carry no InstanceID argument, so its table has no error code to give
// for a wrong one.
const unsigned kNoInstanceId = 0;

// A plain variable: not evented on its own, no value list and no range. The fields are set by
// position, so a new member in the middle of PLT_StateVariableDesc would shift the values in each
// of these helpers.
PLT_StateVariableDesc var(const char* name, const char* type, const char* initial)
{
    return {name, type, false, initial, {}, false, false, 0, 0};
}

// Same as a plain string variable, except that the last field sets freeText, so metadata with line
// breaks or tabs is accepted as an argument.
PLT_StateVariableDesc text(const char* name, const char* initial)
{
    return {name, "string", false, initial, {}, false, false, 0, 0, true};
}

// The third field sets sendEvents: the variable goes out as a property of its own and is kept out
// of LastChange documents.
PLT_StateVariableDesc evented(const char* name, const char* initial)
{
    return {name, "string", true, initial, {}, false, false, 0, 0};
}

// The values are published in the SCPD either way. They limit what a request may send only when
// check is true; by default the list merely informs control points.
PLT_StateVariableDesc listed(const char* name, const char* initial, std::vector<const char*> values,
                             bool check = false)
{
    return {name, "string", false, initial, std::move(values), check, false, 0, 0};
}

// Both bounds are inclusive and are published with a step of 1. They should fit the given data
// type, as 0 to 100 does for a ui2 volume.
PLT_StateVariableDesc ranged(const char* name, const char* type, const char* initial, long min, long max)
{
    return {name, type, false, initial, {}, false, true, min, max};
}

PLT_ArgumentDesc in(const char* name, const char* variable)
{
    return {name, false, variable};
}

PLT_ArgumentDesc out(const char* name, const char* variable)
{
    return {name, true, variable};
}

// Shared by many actions. A table that uses one of these arguments must also declare the
// A_ARG_TYPE variable it names.
const PLT_ArgumentDesc kInstance = in("InstanceID", "A_ARG_TYPE_InstanceID");
const PLT_ArgumentDesc kChannel = in("Channel", "A_ARG_TYPE_Channel");

// Puts InstanceID in front of the action's own arguments, and the SCPD keeps that order. Play, for
// example, gets InstanceID and then Speed; Stop gets InstanceID alone.
PLT_ActionDesc instanceAction(const char* name, std::vector<PLT_ArgumentDesc> more = {})
{
    std::vector<PLT_ArgumentDesc> arguments{kInstance};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return {name, arguments};
}

// A composed name that lives as long as the tables.
const char* keptName(const std::string& name)
{
    // A deque does not move its elements when it grows at the end, so pointers handed out earlier
    // stay valid. In a vector, growth could move short strings and leave the tables with dangling
    // names. There is no lock: the calls come from makeRenderingControl, which runs once.
    static std::deque<std::string> names;
    names.push_back(name);
    return names.back().c_str();
}

// The Get of one RenderingControl video setting. The box has no picture:
// the settings are reported, never set.
void addSetting(PLT_ServiceDesc& desc, const char* name, const char* type, long min, long max)
{
    // Brightness, for example, gives the action GetBrightness with the out argument
    // CurrentBrightness, read from the variable Brightness. The two composed names are kept, but
    // name itself is stored as a bare pointer and must be a literal.
    const std::string n(name);
    const char* get = keptName("Get" + n);
    const char* current = keptName("Current" + n);
    desc.actions.push_back(instanceAction(get, {out(current, name)}));
    // Every setting starts at 0, so the range passed in has to include 0.
    desc.variables.push_back(ranged(name, type, "0", min, max));
}

PLT_ServiceDesc makeAVTransport()
{
    // The namespace is what makes PLT_Service report this service's changes in LastChange
    // documents. The two empty lists are filled below.
    PLT_ServiceDesc d{"urn:schemas-upnp-org:service:AVTransport:1",
                      "urn:upnp-org:serviceId:AVTransport",
                      "AVTransport",
                      "urn:schemas-upnp-org:metadata-1-0/AVT/",
                      kAvtInvalidInstanceId,
                      {},
                      {}};
    // The second name of an out argument decides which value a query reports: RelTime in
    // GetPositionInfo comes from RelativeTimePosition. Several actions may share a variable, as
    // SetAVTransportURI and GetMediaInfo do with AVTransportURI.
    d.actions = {
        instanceAction("SetAVTransportURI", {in("CurrentURI", "AVTransportURI"),
                                             in("CurrentURIMetaData", "AVTransportURIMetaData")}),
        instanceAction(
            "GetMediaInfo",
            {out("NrTracks", "NumberOfTracks"), out("MediaDuration", "CurrentMediaDuration"),
             out("CurrentURI", "AVTransportURI"), out("CurrentURIMetaData", "AVTransportURIMetaData"),
             out("NextURI", "NextAVTransportURI"), out("NextURIMetaData", "NextAVTransportURIMetaData"),
             out("PlayMedium", "PlaybackStorageMedium"), out("RecordMedium", "RecordStorageMedium"),
             out("WriteStatus", "RecordMediumWriteStatus")}),
        instanceAction("GetTransportInfo", {out("CurrentTransportState", "TransportState"),
                                            out("CurrentTransportStatus", "TransportStatus"),
                                            out("CurrentSpeed", "TransportPlaySpeed")}),
        instanceAction("GetPositionInfo",
                       {out("Track", "CurrentTrack"), out("TrackDuration", "CurrentTrackDuration"),
                        out("TrackMetaData", "CurrentTrackMetaData"), out("TrackURI", "CurrentTrackURI"),
                        out("RelTime", "RelativeTimePosition"), out("AbsTime", "AbsoluteTimePosition"),
                        out("RelCount", "RelativeCounterPosition"),
                        out("AbsCount", "AbsoluteCounterPosition")}),
        instanceAction("GetDeviceCapabilities", {out("PlayMedia", "PossiblePlaybackStorageMedia"),
                                                 out("RecMedia", "PossibleRecordStorageMedia"),
                                                 out("RecQualityModes", "PossibleRecordQualityModes")}),
        instanceAction("GetTransportSettings", {out("PlayMode", "CurrentPlayMode"),
                                                out("RecQualityMode", "CurrentRecordQualityMode")}),
        instanceAction("Stop"),
        instanceAction("Play", {in("Speed", "TransportPlaySpeed")}),
        instanceAction("Pause"),
        instanceAction("Seek", {in("Unit", "A_ARG_TYPE_SeekMode"), in("Target", "A_ARG_TYPE_SeekTarget")}),
        instanceAction("Next"),
        instanceAction("Previous"),
        instanceAction("SetPlayMode", {in("NewPlayMode", "CurrentPlayMode")}),
        instanceAction("GetCurrentTransportActions", {out("Actions", "CurrentTransportActions")}),
    };
    // Only LastChange is evented on its own here. Of the value lists, only the one for
    // A_ARG_TYPE_SeekMode is enforced on requests; the others, such as the play modes, are just
    // published. The metadata variables use text() because DIDL-Lite may span lines.
    d.variables = {
        listed("TransportState", "NO_MEDIA_PRESENT",
               {"STOPPED", "PLAYING", "TRANSITIONING", "PAUSED_PLAYBACK", "PAUSED_RECORDING", "RECORDING",
                "NO_MEDIA_PRESENT"}),
        listed("TransportStatus", "OK", {"OK", "ERROR_OCCURRED"}),
        listed("PlaybackStorageMedium", "NONE", {"UNKNOWN", "NETWORK", "NONE", "NOT_IMPLEMENTED"}),
        listed("RecordStorageMedium", "NOT_IMPLEMENTED", {"NOT_IMPLEMENTED"}),
        var("PossiblePlaybackStorageMedia", "string", "NONE,NETWORK"),
        var("PossibleRecordStorageMedia", "string", "NOT_IMPLEMENTED"),
        listed("CurrentPlayMode", "NORMAL",
               {"NORMAL", "SHUFFLE", "REPEAT_ONE", "REPEAT_ALL", "RANDOM", "DIRECT_1", "INTRO"}),
        listed("TransportPlaySpeed", "1", {"1"}),
        listed("RecordMediumWriteStatus", "NOT_IMPLEMENTED", {"NOT_IMPLEMENTED"}),
        listed("CurrentRecordQualityMode", "NOT_IMPLEMENTED", {"NOT_IMPLEMENTED"}),
        var("PossibleRecordQualityModes", "string", "NOT_IMPLEMENTED"),
        ranged("NumberOfTracks", "ui4", "0", 0, 4294967295L),
        ranged("CurrentTrack", "ui4", "0", 0, 4294967295L),
        var("CurrentTrackDuration", "string", "00:00:00"),
        var("CurrentMediaDuration", "string", "00:00:00"),
        text("CurrentTrackMetaData", ""),
        var("CurrentTrackURI", "string", ""),
        var("AVTransportURI", "string", ""),
        text("AVTransportURIMetaData", ""),
        var("NextAVTransportURI", "string", "NOT_IMPLEMENTED"),
        text("NextAVTransportURIMetaData", "NOT_IMPLEMENTED"),
        var("RelativeTimePosition", "string", "00:00:00"),
        var("AbsoluteTimePosition", "string", "00:00:00"),
        var("RelativeCounterPosition", "i4", "2147483647"),
        var("AbsoluteCounterPosition", "i4", "2147483647"),
        var("CurrentTransportActions", "string", "Play,Pause,Stop,Seek,Next,Previous"),
        evented("LastChange", ""),
        listed("A_ARG_TYPE_SeekMode", "REL_TIME",
               {"ABS_TIME", "REL_TIME", "ABS_COUNT", "REL_COUNT", "TRACK_NR", "CHANNEL_FREQ", "TAPE-INDEX",
                "FRAME"},
               true),
        var("A_ARG_TYPE_SeekTarget", "string", ""),
        var("A_ARG_TYPE_InstanceID", "ui4", "0"),
    };
    return d;
}

PLT_ServiceDesc makeConnectionManager()
{
    // The null namespace switches LastChange off, so changes here go out as separate properties.
    PLT_ServiceDesc d{"urn:schemas-upnp-org:service:ConnectionManager:1",
                      "urn:upnp-org:serviceId:ConnectionManager",
                      "ConnectionManager",
                      nullptr,
                      kNoInstanceId,
                      {},
                      {}};
    // ConnectionID and PeerConnectionID share one variable, once as input and once as output, so
    // they have the same type.
    d.actions = {
        {"GetProtocolInfo", {out("Source", "SourceProtocolInfo"), out("Sink", "SinkProtocolInfo")}},
        {"GetCurrentConnectionIDs", {out("ConnectionIDs", "CurrentConnectionIDs")}},
        {"GetCurrentConnectionInfo",
         {in("ConnectionID", "A_ARG_TYPE_ConnectionID"), out("RcsID", "A_ARG_TYPE_RcsID"),
          out("AVTransportID", "A_ARG_TYPE_AVTransportID"), out("ProtocolInfo", "A_ARG_TYPE_ProtocolInfo"),
          out("PeerConnectionManager", "A_ARG_TYPE_ConnectionManager"),
          out("PeerConnectionID", "A_ARG_TYPE_ConnectionID"), out("Direction", "A_ARG_TYPE_Direction"),
          out("Status", "A_ARG_TYPE_ConnectionStatus")}},
    };
    // The three evented variables are the ones a new subscriber receives. The A_ARG_TYPE entries
    // exist to give arguments a type and a value, and their changes are not sent.
    d.variables = {
        evented("SourceProtocolInfo", ""),
        evented("SinkProtocolInfo", ""),
        evented("CurrentConnectionIDs", "0"),
        listed("A_ARG_TYPE_ConnectionStatus", "OK",
               {"OK", "ContentFormatMismatch", "InsufficientBandwidth", "UnreliableChannel", "Unknown"}),
        var("A_ARG_TYPE_ConnectionManager", "string", ""),
        listed("A_ARG_TYPE_Direction", "Input", {"Input", "Output"}, true),
        var("A_ARG_TYPE_ProtocolInfo", "string", ""),
        var("A_ARG_TYPE_ConnectionID", "i4", "-1"),
        var("A_ARG_TYPE_AVTransportID", "i4", "0"),
        var("A_ARG_TYPE_RcsID", "i4", "0"),
    };
    return d;
}

PLT_ServiceDesc makeRenderingControl()
{
    PLT_ServiceDesc d{"urn:schemas-upnp-org:service:RenderingControl:1",
                      "urn:upnp-org:serviceId:RenderingControl",
                      "RenderingControl",
                      "urn:schemas-upnp-org:metadata-1-0/RCS/",
                      kRcsInvalidInstanceId,
                      {},
                      {}};
    // These assignments replace the whole lists, so they have to come before the addSetting calls
    // and the inserts, which append to them.
    d.actions = {
        instanceAction("ListPresets", {out("CurrentPresetNameList", "PresetNameList")}),
        instanceAction("SelectPreset", {in("PresetName", "A_ARG_TYPE_PresetName")}),
    };
    d.variables = {
        var("PresetNameList", "string", "FactoryDefaults"),
        evented("LastChange", ""),
    };
    // Each call adds one Get action and one variable of the same name, so the two lists stay in
    // step.
    addSetting(d, "Brightness", "ui2", 0, 100);
    addSetting(d, "Contrast", "ui2", 0, 100);
    addSetting(d, "Sharpness", "ui2", 0, 100);
    addSetting(d, "RedVideoGain", "ui2", 0, 100);
    addSetting(d, "GreenVideoGain", "ui2", 0, 100);
    addSetting(d, "BlueVideoGain", "ui2", 0, 100);
    addSetting(d, "RedVideoBlackLevel", "ui2", 0, 100);
    addSetting(d, "GreenVideoBlackLevel", "ui2", 0, 100);
    addSetting(d, "BlueVideoBlackLevel", "ui2", 0, 100);
    // The limits here and for the keystones are those of the data type: 0 to 65535 for ui2, -32768
    // to 32767 for i2.
    addSetting(d, "ColorTemperature", "ui2", 0, 65535);
    addSetting(d, "HorizontalKeystone", "i2", -32768, 32767);
    addSetting(d, "VerticalKeystone", "i2", -32768, 32767);
    // Collected apart and appended, since assigning to d.actions would drop the presets and the
    // video settings. Channel follows InstanceID in each: SetVolume takes InstanceID, Channel and
    // DesiredVolume.
    const std::vector<PLT_ActionDesc> audio = {
        instanceAction("GetMute", {kChannel, out("CurrentMute", "Mute")}),
        instanceAction("SetMute", {kChannel, in("DesiredMute", "Mute")}),
        instanceAction("GetVolume", {kChannel, out("CurrentVolume", "Volume")}),
        instanceAction("SetVolume", {kChannel, in("DesiredVolume", "Volume")}),
        instanceAction("GetVolumeDB", {kChannel, out("CurrentVolume", "VolumeDB")}),
        instanceAction("GetLoudness", {kChannel, out("CurrentLoudness", "Loudness")}),
    };
    d.actions.insert(d.actions.end(), audio.begin(), audio.end());
    // The channel list is enforced, so a request for a channel other than Master does not pass the
    // argument check. Mute, Volume, VolumeDB and Loudness are the variables PLT_Service marks with
    // that channel in LastChange.
    const std::vector<PLT_StateVariableDesc> variables = {
        var("Mute", "boolean", "0"),
        ranged("Volume", "ui2", "100", 0, 100),
        ranged("VolumeDB", "i2", "0", -32767, 32767),
        var("Loudness", "boolean", "0"),
        // The box has one volume: the master channel.
        listed("A_ARG_TYPE_Channel", "Master", {"Master"}, true),
        var("A_ARG_TYPE_InstanceID", "ui4", "0"),
        listed("A_ARG_TYPE_PresetName", "FactoryDefaults", {"FactoryDefaults"}),
    };
    d.variables.insert(d.variables.end(), variables.begin(), variables.end());
    return d;
}

void appendArgument(std::string& xml, const PLT_ArgumentDesc& argument)
{
    xml += "<argument><name>" + PLT_XmlEscape(argument.name) + "</name><direction>" +
           (argument.out ? "out" : "in") + "</direction><relatedStateVariable>" +
           PLT_XmlEscape(argument.relatedStateVariable) + "</relatedStateVariable></argument>";
}

// Initial values, the check switch and the free-text mark are not published. The data type goes in
// unescaped, so it must stay a plain type name from the table.
void appendVariable(std::string& xml, const PLT_StateVariableDesc& variable)
{
    xml += std::string("<stateVariable sendEvents=\"") + (variable.sendEvents ? "yes" : "no") + "\"><name>" +
           PLT_XmlEscape(variable.name) + "</name><dataType>" + variable.dataType + "</dataType>";
    if (!variable.allowedValues.empty()) {
        xml += "<allowedValueList>";
        for (const char* value : variable.allowedValues)
            xml += "<allowedValue>" + PLT_XmlEscape(value) + "</allowedValue>";
        xml += "</allowedValueList>";
    }
    // The flag decides, not the bounds, because 0 is a valid minimum and also the filler for
    // variables without a range. Volume gives minimum 0, maximum 100 and step 1.
    if (variable.hasRange) {
        xml += "<allowedValueRange><minimum>" + std::to_string(variable.minimum) + "</minimum><maximum>" +
               std::to_string(variable.maximum) + "</maximum><step>1</step></allowedValueRange>";
    }
    xml += "</stateVariable>";
}
} // namespace

const PLT_ServiceDesc& PLT_AVTransportDesc()
{
    // Built once, even when several threads make the first call together. The object is never
    // destroyed before exit, so PLT_Service may hold references and pointers into it.
    static const PLT_ServiceDesc desc = makeAVTransport();
    return desc;
}

const PLT_ServiceDesc& PLT_ConnectionManagerDesc()
{
    static const PLT_ServiceDesc desc = makeConnectionManager();
    return desc;
}

const PLT_ServiceDesc& PLT_RenderingControlDesc()
{
    static const PLT_ServiceDesc desc = makeRenderingControl();
    return desc;
}

// Actions and variables appear in table order. The text depends on the description alone, not on
// current values, so it is the same on every call for a given service.
std::string PLT_BuildScpd(const PLT_ServiceDesc& desc)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                      "<scpd xmlns=\"urn:schemas-upnp-org:service-1-0\">"
                      "<specVersion><major>1</major><minor>0</minor></specVersion><actionList>";
    for (const PLT_ActionDesc& action : desc.actions) {
        xml += "<action><name>" + PLT_XmlEscape(action.name) + "</name><argumentList>";
        for (const PLT_ArgumentDesc& argument : action.arguments)
            appendArgument(xml, argument);
        xml += "</argumentList></action>";
    }
    xml += "</actionList><serviceStateTable>";
    for (const PLT_StateVariableDesc& variable : desc.variables)
        appendVariable(xml, variable);
    xml += "</serviceStateTable></scpd>\n";
    return xml;
}

// The base services of the core library: formatting, text, dates, streams and files, threads.

#include "Platform/ScriptRuntime/ScriptClassBuilder.h"
#include "Platform/ScriptRuntime/ScriptImage.h"
#include "Platform/ScriptRuntime/ScriptRuntimeInternal.h"
#include "Platform/ScriptRuntime/System/AppDomain.h"
#include "Platform/ScriptRuntime/System/DateTime.h"
#include "Platform/ScriptRuntime/System/Guid.h"
#include "Platform/ScriptRuntime/System/IO/BinaryReader.h"
#include "Platform/ScriptRuntime/System/IO/BinaryWriter.h"
#include "Platform/ScriptRuntime/System/IO/FileStream.h"
#include "Platform/ScriptRuntime/System/IO/IOException.h"
#include "Platform/ScriptRuntime/System/IO/MemoryStream.h"
#include "Platform/ScriptRuntime/System/Random.h"
#include "Platform/ScriptRuntime/System/Text/Encoding.h"
#include "Platform/ScriptRuntime/System/Text/StringBuilder.h"
#include "Platform/ScriptRuntime/System/Threading/ManualResetEvent.h"
#include "Platform/ScriptRuntime/System/Threading/Monitor.h"
#include "Platform/ScriptRuntime/System/TimeSpan.h"

void ScriptRegisterCorlibServices(ScriptImage* corlib) {
    using namespace System;
    ScriptClassBuilder<TimeSpan>(corlib, "System", "TimeSpan").Field("_ticks", SCRIPT_FIELD(TimeSpan, _ticks));
    ScriptClassBuilder<DateTimeKind>(corlib, "System", "DateTimeKind");
    ScriptClassBuilder<DayOfWeek>(corlib, "System", "DayOfWeek");
    ScriptClassBuilder<DateTime>(corlib, "System", "DateTime")
        .Field("_dateData", SCRIPT_FIELD(DateTime, _dateData), ScriptFieldFlags::kPrivate);
    ScriptClassBuilder<Guid>(corlib, "System", "Guid")
        .Field("_a", SCRIPT_FIELD(Guid, _a), ScriptFieldFlags::kPrivate)
        .Field("_b", SCRIPT_FIELD(Guid, _b), ScriptFieldFlags::kPrivate)
        .Field("_c", SCRIPT_FIELD(Guid, _c), ScriptFieldFlags::kPrivate);

    ScriptClassBuilder<Random>(corlib, "System", "Random");
    ScriptClassBuilder<Text::StringBuilder>(corlib, "System.Text", "StringBuilder")
        .Flags(ScriptClassFlags::kSealed)
        .Method<static_cast<String* (Text::StringBuilder::*)()>(&Text::StringBuilder::ToString)>(
            "ToString", ScriptMethodFlags::kPublic | ScriptMethodFlags::kVirtual);
    ScriptClassBuilder<Text::Encoding>(corlib, "System.Text", "Encoding");
    ScriptClassBuilder<Text::UTF8Encoding>(corlib, "System.Text", "UTF8Encoding").Flags(ScriptClassFlags::kSealed);
    ScriptClassBuilder<Text::UnicodeEncoding>(corlib, "System.Text", "UnicodeEncoding")
        .Flags(ScriptClassFlags::kSealed);
    ScriptClassBuilder<Text::ASCIIEncoding>(corlib, "System.Text", "ASCIIEncoding").Flags(ScriptClassFlags::kSealed);
    ScriptClassBuilder<Text::Latin1Encoding>(corlib, "System.Text", "Latin1Encoding").Flags(ScriptClassFlags::kSealed);

    ScriptClassBuilder<UnauthorizedAccessException>(corlib, "System", "UnauthorizedAccessException");
    ScriptClassBuilder<IO::IOException>(corlib, "System.IO", "IOException");
    ScriptClassBuilder<IO::FileNotFoundException>(corlib, "System.IO", "FileNotFoundException");
    ScriptClassBuilder<IO::DirectoryNotFoundException>(corlib, "System.IO", "DirectoryNotFoundException");
    ScriptClassBuilder<IO::EndOfStreamException>(corlib, "System.IO", "EndOfStreamException");
    ScriptClassBuilder<IO::SeekOrigin>(corlib, "System.IO", "SeekOrigin");
    ScriptClassBuilder<IO::FileMode>(corlib, "System.IO", "FileMode");
    ScriptClassBuilder<IO::FileAccess>(corlib, "System.IO", "FileAccess");
    ScriptClassBuilder<IO::Stream>(corlib, "System.IO", "Stream");
    ScriptClassBuilder<IO::MemoryStream>(corlib, "System.IO", "MemoryStream").Flags(ScriptClassFlags::kSealed);
    ScriptClassBuilder<IO::FileStream>(corlib, "System.IO", "FileStream").Flags(ScriptClassFlags::kSealed);
    ScriptClassBuilder<IO::BinaryReader>(corlib, "System.IO", "BinaryReader").Flags(ScriptClassFlags::kSealed);
    ScriptClassBuilder<IO::BinaryWriter>(corlib, "System.IO", "BinaryWriter").Flags(ScriptClassFlags::kSealed);

    ScriptClassBuilder<Threading::SynchronizationLockException>(corlib, "System.Threading",
                                                                "SynchronizationLockException");
    ScriptClassBuilder<Threading::ManualResetEvent>(corlib, "System.Threading", "ManualResetEvent")
        .Flags(ScriptClassFlags::kSealed);
    ScriptRegisterThreadPoolClasses(corlib);
    ScriptClassBuilder<UnhandledExceptionEventArgs>(corlib, "System", "UnhandledExceptionEventArgs")
        .Flags(ScriptClassFlags::kSealed)
        .Method<&UnhandledExceptionEventArgs::get_ExceptionObject>("get_ExceptionObject")
        .Method<&UnhandledExceptionEventArgs::get_IsTerminating>("get_IsTerminating");
    ScriptClassBuilder<UnhandledExceptionEventHandler>(corlib, "System", "UnhandledExceptionEventHandler")
        .Flags(ScriptClassFlags::kSealed);
    ScriptClassBuilder<AppDomain>(corlib, "System", "AppDomain")
        .Flags(ScriptClassFlags::kSealed)
        .Method<&AppDomain::get_CurrentDomain>("get_CurrentDomain")
        .Method<&AppDomain::add_UnhandledException>("add_UnhandledException")
        .Method<&AppDomain::remove_UnhandledException>("remove_UnhandledException");
}

/*
 * xml_fixtures.h - a small TCX and a small KML file holding each case the
 * readers meet, shared by their tests and the comparison with gpsbabel.
 *
 * Entry points: TCX_ACTIVITY, KML_TRACKS.
 */
#ifndef KESTRIM_TESTS_FORMATS_XML_FIXTURES_H
#define KESTRIM_TESTS_FORMATS_XML_FIXTURES_H

/* An activity of two laps: a trackpoint of the first with a heart rate and
   no position, one in another zone; the TPX speed of the first. */
static const char TCX_ACTIVITY[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<TrainingCenterDatabase xmlns="http://www.garmin.com/xmlschemas/TrainingCenterDatabase/v2"
  xmlns:ns3="http://www.garmin.com/xmlschemas/ActivityExtension/v2">
 <Activities>
  <Activity Sport="Biking">
   <Id>2021-06-05T07:30:00Z</Id>
   <Lap StartTime="2021-06-05T07:30:00Z">
    <TotalTimeSeconds>600</TotalTimeSeconds>
    <Track>
     <Trackpoint>
      <Time>2021-06-05T07:30:00.250Z</Time>
      <Position><LatitudeDegrees>48.1</LatitudeDegrees><LongitudeDegrees>11.5</LongitudeDegrees></Position>
      <AltitudeMeters>520.4</AltitudeMeters>
      <Extensions><ns3:TPX><ns3:Speed>4.5</ns3:Speed></ns3:TPX></Extensions>
     </Trackpoint>
     <Trackpoint><Time>2021-06-05T07:30:01Z</Time><HeartRateBpm><Value>120</Value></HeartRateBpm></Trackpoint>
     <Trackpoint>
      <Time>2021-06-05T09:30:02+02:00</Time>
      <Position><LatitudeDegrees>48.1001</LatitudeDegrees><LongitudeDegrees>11.5002</LongitudeDegrees></Position>
      <AltitudeMeters>521</AltitudeMeters>
     </Trackpoint>
    </Track>
   </Lap>
   <Lap StartTime="2021-06-05T07:40:00Z">
    <Track>
     <Trackpoint>
      <Time>2021-06-05T07:40:00Z</Time>
      <Position><LatitudeDegrees>48.2</LatitudeDegrees><LongitudeDegrees>11.6</LongitudeDegrees></Position>
      <AltitudeMeters>530</AltitudeMeters>
     </Trackpoint>
    </Track>
   </Lap>
  </Activity>
 </Activities>
</TrainingCenterDatabase>
)";

/* A placemark of a point (no track), one of a gx:MultiTrack of two
   gx:Tracks, one of a LineString with and without heights. */
static const char KML_TRACKS[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<kml xmlns="http://www.opengis.net/kml/2.2" xmlns:gx="http://www.google.com/kml/ext/2.2">
<Document>
 <name>Day</name>
 <Placemark><name>Home</name><Point><coordinates>1,2,3</coordinates></Point></Placemark>
 <Folder>
  <Placemark>
   <name>Morning</name>
   <gx:MultiTrack>
    <gx:Track>
     <when>2020-05-01T10:00:00Z</when>
     <when>2020-05-01T10:00:05.5Z</when>
     <gx:coord>-122.1 37.4 10.5</gx:coord>
     <gx:coord>-122.1001 37.4002 11</gx:coord>
    </gx:Track>
    <gx:Track>
     <when>2020-05-01T12:00:00+01:00</when>
     <gx:coord>-122.2 37.5 12</gx:coord>
    </gx:Track>
   </gx:MultiTrack>
  </Placemark>
 </Folder>
 <Placemark><name>Path</name><LineString><coordinates>
   -122.3,37.6,100 -122.31,37.61,101
   -122.32,37.62
 </coordinates></LineString></Placemark>
</Document>
</kml>
)";

#endif
